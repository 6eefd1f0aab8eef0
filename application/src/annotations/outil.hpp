#pragma once

#include <QString>
#include <array>

namespace quillax::annotations {

// The editor's tools. The order is relied on by the editor and its tool bar; the names of
// rectangle, ellipse and surligneur are the `type` of the shapes they draw.
enum class Outil {
  selection,
  crayon,
  ligne,
  fleche,
  rectangle,
  ellipse,
  surligneur,
  texte,
  numero,
  flou,
  pixel,
  recadrage,
};

inline constexpr std::array<Outil, 12> outils = {
    Outil::selection, Outil::crayon,  Outil::ligne,      Outil::fleche,
    Outil::rectangle, Outil::ellipse, Outil::surligneur, Outil::texte,
    Outil::numero,    Outil::flou,    Outil::pixel,      Outil::recadrage,
};

QString nom(Outil outil);
QString libelle(Outil outil);

}  // namespace quillax::annotations
