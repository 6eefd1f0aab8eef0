#include <CoreGraphics/CoreGraphics.h>

#include "capture/bureau_entier.hpp"
#include "plateformes/mac/natif.hpp"

namespace quillax::capture {

namespace {

CGImageRef image_ecran(const Zone& zone) {
  // Its successor in ScreenCaptureKit answers asynchronously and needs macOS 14.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
  return CGWindowListCreateImage(CGRectMake(zone.gauche, zone.haut, zone.largeur, zone.hauteur),
                                 kCGWindowListOptionOnScreenOnly, kCGNullWindowID, kCGWindowImageDefault);
#pragma clang diagnostic pop
}

class SaisisseurCG final : public Saisisseur {
 public:
  std::vector<Zone> moniteurs() override {
    std::uint32_t nombre = 0;
    if (CGGetActiveDisplayList(0, nullptr, &nombre) != kCGErrorSuccess)
      throw ErreurSaisisseur("Liste des écrans illisible.");
    std::vector<CGDirectDisplayID> affichages(nombre);
    if (CGGetActiveDisplayList(nombre, affichages.data(), &nombre) != kCGErrorSuccess)
      throw ErreurSaisisseur("Liste des écrans illisible.");
    affichages.resize(nombre);
    std::vector<Zone> ecrans;
    for (const CGDirectDisplayID affichage : affichages) {
      const CGRect b = CGDisplayBounds(affichage);
      ecrans.push_back(Zone{static_cast<int>(b.origin.x), static_cast<int>(b.origin.y),
                            static_cast<int>(b.size.width), static_cast<int>(b.size.height)});
    }
    return avec_bureau_entier(std::move(ecrans));
  }

  Saisie saisir(const Zone& zone) override {
    const CGImageRef image = image_ecran(zone);
    if (!image) throw ErreurSaisisseur("Capture de l'écran impossible.");
    const std::size_t largeur = CGImageGetWidth(image);
    const std::size_t hauteur = CGImageGetHeight(image);
    Saisie saisie{static_cast<int>(largeur), static_cast<int>(hauteur), std::vector<std::uint8_t>(largeur * hauteur * 4)};
    // 32 bits little-endian with the first byte skipped: blue, green, red, then nothing, in memory.
    const CGContextRef contexte = CGBitmapContextCreate(
        saisie.bgrx.data(), largeur, hauteur, 8, largeur * 4, CGImageGetColorSpace(image),
        static_cast<std::uint32_t>(kCGImageAlphaNoneSkipFirst) | static_cast<std::uint32_t>(kCGBitmapByteOrder32Little));
    if (!contexte) {
      CGImageRelease(image);
      throw ErreurSaisisseur("Pixels de l'écran illisibles.");
    }
    CGContextDrawImage(contexte, CGRectMake(0, 0, largeur, hauteur), image);
    CGContextRelease(contexte);
    CGImageRelease(image);
    return saisie;
  }
};

}  // namespace

std::unique_ptr<Saisisseur> ouvrir_saisisseur_mac() { return std::make_unique<SaisisseurCG>(); }

}  // namespace quillax::capture
