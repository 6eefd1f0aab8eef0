#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <vector>

namespace quillax {

// Bodies keep their members in the order written: some routes are specified that way.
using Json = nlohmann::ordered_json;

// A member of the wrong kind, or a required one missing, in an engine answer.
class ErreurType : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One library entry as the engine describes it.
struct Capture {
  std::int64_t id = 0;
  QString uuid;
  QString mode;
  int largeur = 0;
  int hauteur = 0;
  QString ecran;
  bool epingle = false;
  bool annote = false;
  std::optional<QString> annotations;
  // The text recognised on it, by hand or by the engine itself.
  std::optional<QString> ocrTexte;
  QDateTime creeLe;
  // Only in the engine's answer to a display capture: the display it grabbed, display 1 when
  // the one asked for does not exist.
  std::optional<std::int64_t> ecranSaisi;

  bool texteReconnu() const { return ocrTexte && !ocrTexte->isEmpty(); }
  static Capture fromJson(const Json& objet);
  bool operator==(const Capture&) const = default;
};

// One display; id 0 is the whole desktop.
struct Ecran {
  std::int64_t id = 0;
  int gauche = 0;
  int haut = 0;
  int largeur = 0;
  int hauteur = 0;
  bool principal = false;
  std::optional<QString> nom;

  static Ecran fromJson(const Json& objet);
  QString nomCourt() const;
  bool operator==(const Ecran&) const = default;
};

struct InfosEcrans {
  std::vector<Ecran> ecrans;
  std::int64_t ecranSouris = 1;

  static InfosEcrans fromJson(const Json& objet);
  // The real displays, without the whole-desktop entry.
  std::vector<Ecran> reels() const;
  bool operator==(const InfosEcrans&) const = default;
};

// One window that can be captured.
struct Fenetre {
  std::int64_t id = 0;
  QString titre;
  QString application;
  int largeur = 0;
  int hauteur = 0;
  // Top-left corner on the desktop, and the place in the stacking order (0 on top) where the
  // engine knows it.
  int gauche = 0;
  int haut = 0;
  std::optional<int> empilement = std::nullopt;

  static Fenetre fromJson(const Json& objet);
  bool operator==(const Fenetre&) const = default;
};

// The window the user picks in the desktop's own screenshot dialog (Wayland, where the
// engine lists none): asked of the engine as such.
inline constexpr std::int64_t ID_FENETRE_CHOISIE_DANS_LE_BUREAU = -1;

// The answer of a text recognition.
struct ResultatOcr {
  bool disponible = false;
  QString texte;
  QString message;
  // A French sentence naming a language of the setting that is not installed.
  std::optional<QString> avertissement;

  static ResultatOcr fromJson(const Json& objet);
  bool operator==(const ResultatOcr&) const = default;
};

// Members of a decoded object: missing or null gives the default, another kind raises
// ErreurType.
std::optional<std::int64_t> entierOuAbsent(const Json& objet, const char* cle);
std::int64_t entierRequis(const Json& objet, const char* cle);
std::optional<QString> texteOuAbsent(const Json& objet, const char* cle);
bool vraiSeulement(const Json& objet, const char* cle);
const Json& tableauRequis(const Json& objet, const char* cle);

}  // namespace quillax
