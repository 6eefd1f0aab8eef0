/*
 * Lists the windows worth showing and captures one of them, reaching Windows through the injected
 * SystemeWindows. Listing and capture measure a window with the same helper. A capture first has
 * the window print itself and, if any step of that gives nothing, grabs the same rectangle from
 * the screen with a fresh grabber.
 */
#include "capture/windows.hpp"

#include "capture/windows_constantes.hpp"

namespace quillax::capture {

AdaptateurWindows::AdaptateurWindows(SystemeWindows& systeme, FabriqueSaisisseur saisisseur)
    : systeme_(systeme), saisisseur_(std::move(saisisseur)) {
  systeme_.rendre_conscient_dpi();
}

Zone AdaptateurWindows::_bornes(Poignee fenetre) {
  RectangleWindows r;
  // Zero is the success HRESULT. On failure the rectangle is cleared before GetWindowRect is
  // asked, so no half-written value remains; that one does count the invisible borders.
  if (systeme_.attribut_dwm(fenetre, DWMWA_EXTENDED_FRAME_BOUNDS, &r, sizeof r) != 0) {
    r = RectangleWindows{};
    systeme_.rectangle_fenetre(fenetre, r);
  }
  // Right and bottom lie just past the last pixel, so a plain difference gives the size: 100 to
  // 900 is 800 wide.
  return Zone{r.gauche, r.haut, r.droite - r.gauche, r.bas - r.haut};
}

bool AdaptateurWindows::_cachee(Poignee fenetre) {
  // A failed call leaves the 0 in place: not cloaked.
  std::uint32_t cachee = 0;
  systeme_.attribut_dwm(fenetre, DWMWA_CLOAKED, &cachee, sizeof cachee);
  return cachee != 0;
}

std::vector<Fenetre> AdaptateurWindows::lister_fenetres() {
  std::vector<Fenetre> fenetres;
  for (const Poignee fenetre : systeme_.fenetres()) {
    if (!systeme_.visible(fenetre) || systeme_.iconisee(fenetre) || _cachee(fenetre)) continue;
    const int longueur = systeme_.longueur_texte(fenetre);
    if (longueur <= 0) continue;
    // The length leaves out the terminating null, which the buffer must also hold, hence one more.
    std::string titre = systeme_.texte(fenetre, longueur + 1);
    const Zone b = _bornes(fenetre);
    if (b.largeur < LARGEUR_MIN_WINDOWS || b.hauteur < HAUTEUR_MIN_WINDOWS) continue;
    fenetres.push_back(Fenetre{static_cast<std::int64_t>(fenetre), std::move(titre),
                               systeme_.classe(fenetre, TAILLE_CLASSE), b.gauche, b.haut, b.largeur, b.hauteur});
  }
  return fenetres;
}

std::optional<Image> AdaptateurWindows::_print_window(Poignee fenetre, int largeur, int hauteur) {
  // The toile releases its bitmap and contexts however this ends.
  const auto toile = systeme_.toile_fenetre(fenetre, largeur, hauteur);
  if (!toile || !toile->imprimer(PW_RENDERFULLCONTENT)) return std::nullopt;
  const auto saisie = lire_saisie(*toile, largeur, hauteur);
  if (!saisie) return std::nullopt;
  return en_rgb(std::move(*saisie));
}

Image AdaptateurWindows::capturer_fenetre(const Fenetre& fenetre) {
  const auto poignee = static_cast<Poignee>(fenetre.id);
  // Measured again rather than taken from `fenetre`, since the window may have moved or changed
  // size since it was listed.
  const Zone bornes = _bornes(poignee);
  if (auto image = _print_window(poignee, bornes.largeur, bornes.hauteur)) return std::move(*image);
  // This copies the screen area, so a window lying on top shows up in the result.
  return en_rgb(saisisseur_()->saisir(bornes));
}

std::optional<Souris> AdaptateurWindows::position_souris() {
  const auto curseur = systeme_.curseur();
  if (!curseur) return std::nullopt;
  return Souris{curseur->x, curseur->y};
}

}  // namespace quillax::capture
