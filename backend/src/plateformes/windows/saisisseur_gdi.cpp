/*
 * Lists the monitors and copies rectangles of the desktop into pixels through GDI. Each grab
 * builds its own ToileEcran, which copies the screen in its constructor; the pixels are then read
 * from that bitmap, not from the live screen, and the contexts go when the grab ends.
 */
#include <windows.h>

#include "capture/bureau_entier.hpp"
#include "plateformes/windows/gdi.hpp"
#include "plateformes/windows/natif.hpp"

namespace quillax::capture {

namespace {

BOOL CALLBACK ajouter_moniteur(HMONITOR, HDC, LPRECT rectangle, LPARAM liste) {
  // right and bottom are exclusive, so a plain difference gives the size: left -1920 and right 0
  // make a width of 1920.
  reinterpret_cast<std::vector<Zone>*>(liste)->push_back(
      Zone{static_cast<int>(rectangle->left), static_cast<int>(rectangle->top),
           static_cast<int>(rectangle->right - rectangle->left), static_cast<int>(rectangle->bottom - rectangle->top)});
  return TRUE;
}

// A copy of one rectangle of the screen in a memory bitmap.
class ToileEcran final : public ToileMemoire {
 public:
  explicit ToileEcran(const Zone& zone)
      : ecran_(nullptr, GetDC(nullptr)), bitmap_(ecran_.get(), zone.largeur, zone.hauteur) {
    // CAPTUREBLT takes layered windows too.
    copiee_ = BitBlt(bitmap_.contexte(), 0, 0, zone.largeur, zone.hauteur, ecran_.get(), zone.gauche, zone.haut,
                     SRCCOPY | CAPTUREBLT);
  }

  bool copiee() const { return copiee_; }
  int lire_bits(std::uint32_t debut, std::uint32_t lignes, std::uint8_t* tampon, const EnTeteBitmap& entete,
                std::uint32_t usage) override {
    return bitmap_.lire_bits(debut, lignes, tampon, entete, usage);
  }

 private:
  // Must stay declared before bitmap_, which is built from its context.
  windows::ContexteFenetre ecran_;
  windows::BitmapMemoire bitmap_;
  bool copiee_ = false;
};

class SaisisseurGdi final : public Saisisseur {
 public:
  std::vector<Zone> moniteurs() override {
    std::vector<Zone> ecrans;
    if (!EnumDisplayMonitors(nullptr, nullptr, ajouter_moniteur, reinterpret_cast<LPARAM>(&ecrans)))
      throw ErreurSaisisseur("Liste des écrans illisible.");
    return avec_bureau_entier(std::move(ecrans));
  }

  Saisie saisir(const Zone& zone) override {
    // Refused before any GDI object is made.
    if (zone.largeur <= 0 || zone.hauteur <= 0) throw ErreurSaisisseur("La zone demandée est vide.");
    ToileEcran toile(zone);
    // After a failed copy the bitmap does not hold the screen, so its pixels are not read.
    if (!toile.copiee()) throw ErreurSaisisseur("Copie de l'écran impossible.");
    auto saisie = lire_saisie(toile, zone.largeur, zone.hauteur);
    if (!saisie) throw ErreurSaisisseur("Pixels de l'écran illisibles.");
    return std::move(*saisie);
  }
};

}  // namespace

std::unique_ptr<Saisisseur> ouvrir_saisisseur_windows() { return std::make_unique<SaisisseurGdi>(); }

}  // namespace quillax::capture
