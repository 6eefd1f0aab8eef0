#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/executer.hpp"

namespace quillax::capture {

// Options of the window-server list: windows on screen, desktop elements left out.
inline constexpr std::uint32_t LISTE_SUR_ECRAN = 1u << 0;
inline constexpr std::uint32_t LISTE_SANS_BUREAU = 1u << 4;

// One entry of the window-server list; a member the entry lacks stays empty.
struct EntreeFenetreMac {
  std::optional<std::int64_t> couche;
  std::optional<double> x;
  std::optional<double> y;
  std::optional<double> largeur;
  std::optional<double> hauteur;
  std::optional<std::string> proprietaire;
  std::optional<std::string> nom;
  std::optional<std::int64_t> numero;
};

// A screen's frame in points, origin at the bottom left of the main screen,
// and its localized name when it can be read.
struct CadreEcranMac {
  double x = 0;
  double y = 0;
  double largeur = 0;
  double hauteur = 0;
  std::optional<std::string> nom;
};

struct PointMac {
  double x = 0;
  double y = 0;
};

// What macOS gives the adapter, one plain call each; the adapter decides
// everything else.
class SystemeMac {
 public:
  virtual ~SystemeMac() = default;

  // Whether the window-server functions can be reached at all.
  virtual bool pont_disponible() = 0;
  // Location of a fresh event created with no source; nothing when none comes back.
  virtual std::optional<PointMac> position_evenement() = 0;
  // The Screen Recording preflight and request; nothing when the function is missing.
  virtual std::optional<bool> acces_ecran() = 0;
  virtual std::optional<bool> demander_acces_ecran() = 0;
  // The window list with these options, front to back; nothing when no list comes back.
  virtual std::optional<std::vector<EntreeFenetreMac>> copier_fenetres(std::uint32_t options) = 0;
  // The screens, main one first; nothing without access to the list.
  virtual std::optional<std::vector<CadreEcranMac>> ecrans() = 0;
  // A new empty file with this suffix, closed, that nothing else will use.
  virtual std::filesystem::path creer_fichier_temporaire(std::string_view suffixe) = 0;
  virtual ResultatExecution executer(const std::vector<std::string>& arguments, std::chrono::milliseconds limite) = 0;
};

}  // namespace quillax::capture
