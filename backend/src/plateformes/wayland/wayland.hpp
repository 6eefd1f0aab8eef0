#pragma once

// What the engine asks of a Wayland session: the compositor's outputs and the
// desktop portal's screenshot. Linked into the Wayland module, which the
// engine loads only in a Wayland session, and straight into the tests.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillax::wayland {

// The compositor cannot be reached or does not describe its outputs.
class ErreurWayland : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One output in the desktop's logical coordinates.
struct Sortie {
  std::string nom;
  int gauche = 0;
  int haut = 0;
  int largeur = 0;
  int hauteur = 0;
};

// The outputs in the compositor's order; ErreurWayland when it cannot tell.
std::vector<Sortie> sorties();

// Refus: the user refused in the portal's dialog. RefusMemorise: the desktop
// refused on the user's earlier answer, which it keeps until it is forgotten.
enum class IssuePortail { Image, Refus, RefusMemorise, Echec };

struct ReponsePortail {
  IssuePortail issue = IssuePortail::Echec;
  std::filesystem::path fichier;  // the picture, for Image
  std::string detail;             // why, for Echec
};

// Entier: the whole desktop, with no dialog beyond the first-time question.
// Choisi: what the user picks in the desktop's own screenshot dialog.
enum class ModePortail { Entier, Choisi };

// A screenshot through the desktop portal on the session bus, its answer
// awaited at most `limite`.
ReponsePortail capture_portail(std::chrono::milliseconds limite, ModePortail mode);

enum class IssueOubli { Oublie, RienAOublier, Echec };

struct ReponseOubli {
  IssueOubli issue = IssueOubli::Echec;
  std::string detail;  // why, for Echec
};

// Forgets the refusal of screenshots that the portal's permission store keeps
// for programs outside a sandbox, so that the desktop asks again.
ReponseOubli oublier_refus_capture();

// A rectangle of the desktop in logical units.
struct Rectangle {
  int gauche = 0;
  int haut = 0;
  int largeur = 0;
  int hauteur = 0;
};

// Pixels at the output's own scale, 4 bytes each: blue, green, red, and a byte of no meaning.
struct Pixels {
  int largeur = 0;
  int hauteur = 0;
  std::vector<std::uint8_t> bgrx;
};

// Absente: the compositor offers no screen copy (GNOME, KDE).
enum class IssueCopie { Image, Absente, Echec };

struct ReponseCopie {
  IssueCopie issue = IssueCopie::Echec;
  Pixels pixels;       // for Image
  std::string detail;  // why, for Echec
};

// A rectangle copied by the compositor (wlroots' screen copy), cut to the output
// under its centre: no dialog and no process, cheap enough to repeat.
ReponseCopie copie_ecran(const Rectangle& zone);

// The table the module hands the engine, and its entry point.
struct TableWayland {
  std::vector<Sortie> (*sorties)();
  ReponsePortail (*capture_portail)(std::chrono::milliseconds, ModePortail);
  ReponseOubli (*oublier_refus_capture)();
  ReponseCopie (*copie_ecran)(const Rectangle&);
};
inline constexpr const char* MODULE_WAYLAND = "libquillax-wayland.so";
inline constexpr const char* ENTREE_MODULE_WAYLAND = "quillax_table_wayland";

}  // namespace quillax::wayland
