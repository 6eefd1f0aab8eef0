#pragma once

#include "capture/saisisseur.hpp"
#include "plateformes/x11/x11_connexion.hpp"

namespace quillax::capture {

// How pixels travel from the X server: shared memory when the server offers
// it, else XGetImage; the benchmark and the tests force one or the other.
enum class Transfert { Automatique, Partage, Simple };

// The X11 screen grabber: RandR monitors (logical ones made with
// `xrandr --setmonitor` included), in the server's order, and grabs of any
// rectangle of the root window. One connection for the grabber's lifetime.
class SaisisseurX11 final : public Saisisseur {
 public:
  explicit SaisisseurX11(Transfert transfert = Transfert::Automatique);

  std::vector<Zone> moniteurs() override;
  // Clipped to the root window first: a window partly off-screen gives its visible part.
  Saisie saisir(const Zone& zone) override;
  std::optional<Saisie> saisir_en_serie(const Zone& zone) override { return saisir(zone); }
  std::optional<Zone> zone_fenetre(std::int64_t id) override;
  // _NET_WM_NAME, else WM_NAME in whichever encoding the window gave it.
  std::optional<std::string> titre_fenetre(std::int64_t id) override;
  // Through Composite: a preview that shows the window, not what covers it.
  std::optional<Saisie> contenu_fenetre(std::int64_t id) override;
  // From the root window's _NET_CLIENT_LIST_STACKING.
  std::optional<std::vector<std::int64_t>> empilement() override;

 private:
  ConnexionX11 connexion_;
  Transfert transfert_;
};

}  // namespace quillax::capture
