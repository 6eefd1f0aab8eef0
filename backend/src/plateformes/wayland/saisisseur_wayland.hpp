#pragma once

#include <vector>

#include "capture/saisisseur.hpp"
#include "plateformes/wayland/wayland.hpp"

namespace quillax::capture {

// Area `zone` of a picture of the whole desktop `bureau` (both in logical
// units), at the picture's own scale, as grabbed pixels.
Saisie decouper(const Image& image, const Zone& bureau, const Zone& zone);

// The grabber of a Wayland session: the outputs the compositor reports, and
// pictures from the desktop portal or, when it cannot serve, from the outside
// tools. Opening it fails (ErreurSaisisseur) when the compositor cannot be reached.
class SaisisseurWayland final : public Saisisseur {
 public:
  SaisisseurWayland();
  std::vector<Zone> moniteurs() override;
  // CaptureRefusee when the user refused in the portal; ErreurCapture when no tool could serve.
  Saisie saisir(const Zone& zone) override;
  // Through the compositor's screen copy where it offers one (wlroots); ErreurCapture when it fails.
  std::optional<Saisie> saisir_en_serie(const Zone& zone) override;

 private:
  std::vector<wayland::Sortie> sorties_;
};

}  // namespace quillax::capture
