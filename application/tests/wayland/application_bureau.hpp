#pragma once

// The quillax executable on a real desktop, headless (QUILLAX_BUREAU: GNOME Shell or KWin),
// as the session's user on Qt's Wayland platform, with the engine it starts and the real
// desktop portal. One desktop for the whole program. It runs on the application's fixed port.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <filesystem>

#include "moteur/api.hpp"
#include "support/dossier_temporaire.hpp"
#include "wayland/session_bureau.hpp"

namespace quillax::test {

inline constexpr int LIMITE_BUREAU_MS = 30000;
// The virtual monitor in pixels, at the program's scale (QUILLAX_ECHELLE).
inline constexpr int ECHELLE_BUREAU = QUILLAX_ECHELLE;
inline constexpr int LARGEUR_ECRAN_BUREAU = 1280 * ECHELLE_BUREAU;
inline constexpr int HAUTEUR_ECRAN_BUREAU = 720 * ECHELLE_BUREAU;

// The program's desktop, or nullptr when it could not start.
SessionBureau* bureauCourant();
// The folder of the session's user where the executable, the engine and the helpers are.
std::filesystem::path dossierProgrammes();

class ApplicationBureau : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The command line that runs the executable in the session as its user.
  QStringList commande(const QStringList& arguments) const;
  // The executable and the engine it starts, answering.
  void lancer();
  QString journal() const;
  // The pictures the engine stored (thumbnails apart).
  int images() const;

  SessionBureau* bureau = nullptr;
  DossierTemporaire donnees_;
  ApiQuillax api_;
  QProcess application_;
};

}  // namespace quillax::test
