/*
 * Finds the extreme edges of all the displays and inserts the box they form at index 0.
 */
#include "capture/bureau_entier.hpp"

#include <algorithm>

namespace quillax::capture {

std::vector<Zone> avec_bureau_entier(std::vector<Zone> ecrans) {
  if (ecrans.empty()) return ecrans;
  int gauche = ecrans.front().gauche;
  int haut = ecrans.front().haut;
  int droite = gauche + ecrans.front().largeur;
  int bas = haut + ecrans.front().hauteur;
  for (const Zone& e : ecrans) {
    gauche = std::min(gauche, e.gauche);
    haut = std::min(haut, e.haut);
    droite = std::max(droite, e.gauche + e.largeur);
    bas = std::max(bas, e.haut + e.hauteur);
  }
  // Displays 1920x1080 at (0, 0) and 1280x1024 at (-1280, 0) give a box at (-1280, 0) of
  // 3200x1080.
  ecrans.insert(ecrans.begin(), Zone{gauche, haut, droite - gauche, bas - haut});
  return ecrans;
}

}  // namespace quillax::capture
