#pragma once

// The quillax executable on a real desktop, headless (QUILLAX_BUREAU: GNOME Shell or KWin),
// as the session's user on Qt's Wayland platform, with the engine it starts and the real
// desktop portal. One desktop for the whole program. It runs on the application's fixed port.
#include <gtest/gtest.h>

#include <QProcess>
#include <QSize>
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

// A user at the desktop's keyboard and pointer (GNOME: bureau_distant.py), its steps run
// beside the test, from once its remote session has started.
class UtilisateurBureau {
 public:
  UtilisateurBureau(const SessionBureau& bureau, const QStringList& etapes);
  ~UtilisateurBureau();
  // Its steps all done within `limiteMs`.
  bool finir(int limiteMs);
  QString sortie();

 private:
  QProcess processus_;
  QString sortie_;
};

// The size of the PNG picture in `fichier`; empty when it holds none.
QSize taillePng(const std::filesystem::path& fichier);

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
  // GNOME's overview, where no window has the focus (headless GNOME starts there); leaving
  // it gives the window on top the focus.
  void montrerLApercu(bool visible) const;
  // The setting that copies a new capture instead of opening the editor.
  void copierApresCapture() const;

  SessionBureau* bureau = nullptr;
  DossierTemporaire donnees_;
  ApiQuillax api_;
  QProcess application_;
};

}  // namespace quillax::test
