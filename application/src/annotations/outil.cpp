/*
 * Gives each tool its short name and its French label, using the enum value as an index into one
 * table.
 */
#include "annotations/outil.hpp"

namespace quillax::annotations {

namespace {

struct Fiche {
  const char* nom;
  const char* libelle;
};

// In the order of Outil.
constexpr Fiche fiches[] = {
    {"selection", "Sélection et déplacement"},
    {"crayon", "Crayon à main levée"},
    {"ligne", "Ligne"},
    {"fleche", "Flèche"},
    {"rectangle", "Rectangle"},
    {"ellipse", "Ellipse"},
    {"surligneur", "Surligneur"},
    {"texte", "Texte"},
    {"numero", "Pastille numérotée"},
    {"flou", "Flou de confidentialité"},
    {"pixel", "Pixelisation"},
    {"recadrage", "Recadrage"},
};
// Compares the counts only. A row put in the wrong place still compiles and gives a tool the name
// of another.
static_assert(std::size(fiches) == outils.size());

}  // namespace

QString nom(Outil outil) { return QString::fromUtf8(fiches[static_cast<int>(outil)].nom); }

QString libelle(Outil outil) { return QString::fromUtf8(fiches[static_cast<int>(outil)].libelle); }

}  // namespace quillax::annotations
