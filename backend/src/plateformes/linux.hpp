#pragma once

#include <memory>
#include <string_view>

#include "capture/adaptateur.hpp"
#include "capture/saisisseur.hpp"

namespace quillax::capture {

inline constexpr std::string_view MESSAGE_FENETRE_WAYLAND =
    "La capture de fenêtre n'est pas disponible sous Wayland. Utilisez la capture de zone ou le plein écran.";
inline constexpr std::string_view MESSAGE_OUBLI_IMPOSSIBLE =
    "Le bureau n'a pas pu oublier votre refus des captures. Fermez puis rouvrez votre session, et réessayez.";

// The grabber of a Linux desktop: X11's, or under Wayland the compositor's
// outputs with the portal's pictures (an X11 grab through XWayland "succeeds"
// with a black or partial picture). Where the compositor cannot be reached
// the fallbacks take over.
std::unique_ptr<Saisisseur> ouvrir_saisisseur_linux();

// Every system that is neither macOS nor Windows: windows from `wmctrl`,
// captured by grabbing their screen area; under Wayland the outputs' names,
// and fallbacks for displays.
class AdaptateurLinux final : public Adaptateur {
 public:
  explicit AdaptateurLinux(FabriqueSaisisseur saisisseur);

  std::vector<Fenetre> lister_fenetres() override;
  Image capturer_fenetre(const Fenetre& fenetre) override;
  // Under X11 the window's own pixels: the picker is shown over the windows it offers.
  Image apercu_fenetre(const Fenetre& fenetre) override;
  NomsEcrans noms_ecrans() override;
  std::optional<std::vector<Ecran>> lister_ecrans_secours() override;
  std::optional<Image> capturer_plein_secours() override;
  // Through XTest, outside Wayland.
  bool molette_disponible() override;
  void tourner_molette(const Zone& zone, int crans) override;
  bool oublier_refus_capture() override;
  std::optional<Image> capturer_choix_bureau() override;

 private:
  void completer_selon_le_serveur(std::vector<Fenetre>& fenetres);

  FabriqueSaisisseur saisisseur_;
};

}  // namespace quillax::capture
