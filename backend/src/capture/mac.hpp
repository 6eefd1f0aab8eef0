#pragma once

#include <array>
#include <chrono>
#include <string_view>

#include "capture/adaptateur.hpp"
#include "capture/mac_systeme.hpp"

namespace quillax::capture {

// Applications whose windows are never listed, compared with the owner name exactly.
inline constexpr std::array<std::string_view, 8> APPS_IGNOREES{
    "Dock",          "Quillax",        "Spotlight",          "screencapture", "Centre de contrôle",
    "Window Server", "Control Center", "Notification Center"};

inline constexpr int LARGEUR_MIN_MAC = 80;
inline constexpr int HAUTEUR_MIN_MAC = 60;
inline constexpr std::chrono::seconds DELAI_SCREENCAPTURE{20};

inline constexpr std::string_view MESSAGE_SCREENCAPTURE = "screencapture a échoué";
inline constexpr std::string_view CONSEIL_SCREENCAPTURE =
    ". Vérifiez l'autorisation Enregistrement de l'écran dans Réglages Système > Confidentialité et sécurité.";

// macOS: pointer, display names and the Screen Recording permission from the
// system, windows from the window server, each captured by `screencapture`.
// Without the window-server bridge it degrades: no pointer, no windows,
// permission undetermined.
class AdaptateurMac final : public Adaptateur {
 public:
  explicit AdaptateurMac(SystemeMac& systeme) : systeme_(systeme) {}

  std::vector<Fenetre> lister_fenetres() override;
  // The real window in physical pixels, with transparency at its rounded corners.
  Image capturer_fenetre(const Fenetre& fenetre) override;
  std::optional<Souris> position_souris() override;
  NomsEcrans noms_ecrans() override;
  std::optional<bool> autorisation_ecran() override;
  std::optional<bool> demander_autorisation_ecran() override;

 private:
  SystemeMac& systeme_;
};

}  // namespace quillax::capture
