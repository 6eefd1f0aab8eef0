#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/image.hpp"
#include "base/json.hpp"

namespace quillax::capture {

struct Ecran {
  std::int64_t id = 0;
  int gauche = 0;
  int haut = 0;
  int largeur = 0;
  int hauteur = 0;
  bool principal = false;
  std::optional<std::string> nom;
  // The fallback record, whose layout is unknown, carries no `nom` member at all.
  bool avec_nom = true;
};

struct Fenetre {
  std::int64_t id = 0;
  std::string titre;
  std::string application;
  int gauche = 0;
  int haut = 0;
  int largeur = 0;
  int hauteur = 0;
  // Place in the window manager's stacking order, 0 for the topmost window; unknown (and left
  // out of the record) where the system does not tell.
  std::optional<int> empilement = std::nullopt;
};

struct Souris {
  int x = 0;
  int y = 0;
};

struct ResultatCapture {
  Image image;
  double echelle = 1.0;  // physical pixels per unit of the source
  std::string source;
  // Chosen in the desktop's dialog and exactly one display: stored as a display capture.
  bool ecran_entier = false;
  // The display grabbed, which is display 1 when the one asked for does not exist; unknown
  // for a window and for a fallback capture of the whole desktop.
  std::optional<std::int64_t> ecran_saisi = std::nullopt;
};

Json en_json(const Ecran& ecran);
Json en_json(const Fenetre& fenetre);
Json en_json(const std::optional<Souris>& souris);

}  // namespace quillax::capture
