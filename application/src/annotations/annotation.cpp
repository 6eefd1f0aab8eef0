/*
 * Turns annotations into JSON and back, and supplies the box hit test used by kinds that don't
 * override it. Reading goes from lireListe to fromJson, which reads the shared colour and width,
 * finds the `type` in a table and hands the object to that kind's reader. Writing goes through
 * toJson, which puts the shared members before those given by the kind's champs(). An unknown type
 * is dropped, whereas a member of the wrong kind throws and so aborts the whole list.
 */
#include "annotations/annotation.hpp"

#include <algorithm>
#include <string_view>

#include "annotations/crayon.hpp"
#include "annotations/forme.hpp"
#include "annotations/lecture.hpp"
#include "annotations/ligne.hpp"
#include "annotations/masque.hpp"
#include "annotations/numero.hpp"
#include "annotations/texte.hpp"

namespace quillax::annotations {

namespace {

using Lecteur = std::unique_ptr<Annotation> (*)(const Json& objet, const QString& type,
                                                QRgb couleur, double epaisseur);

// The one table of kinds: a new kind is one row here.
struct Enregistrement {
  std::string_view type;
  // Several names share one reader; the matched name is passed on so that the reader can tell its
  // variants apart.
  Lecteur lire;
};

constexpr Enregistrement genres[] = {
    {"crayon", &Crayon::lire},   {"ligne", &Ligne::lire},   {"fleche", &Ligne::lire},
    {"rectangle", &Forme::lire}, {"ellipse", &Forme::lire}, {"surligneur", &Forme::lire},
    {"flou", &Masque::lire},     {"pixel", &Masque::lire},  {"texte", &Texte::lire},
    {"numero", &Numero::lire},
};

// Left ≤ x < right and top ≤ y < bottom, unlike QRectF::contains.
bool contient(const QRectF& rect, QPointF point) {
  return rect.left() <= point.x() && point.x() < rect.right() && rect.top() <= point.y() &&
         point.y() < rect.bottom();
}

}  // namespace

bool Annotation::touche(QPointF point, double tolerance) const {
  // Growing the box also makes flat ones reachable: a level pen stroke at y = 20 has no height,
  // but a tolerance of 3 accepts 17 ≤ y < 23.
  return contient(bornes().adjusted(-tolerance, -tolerance, tolerance, tolerance), point);
}

Json Annotation::toJson() const {
  Json objet = {{"type", type().toStdString()}, {"couleur", couleur}, {"epaisseur", epaisseur}};
  // Kept in a named variable because items() only refers to the object: a temporary would be gone
  // before the loop ran.
  const Json propres = champs();
  for (const auto& [cle, valeur] : propres.items()) objet[cle] = valeur;
  return objet;
}

// The colour is read as a 64-bit integer and cut to its low 32 bits, so -1 gives 0xFFFFFFFF.
std::unique_ptr<Annotation> Annotation::fromJson(const Json& map) {
  if (!map.is_object()) throw ErreurType("Annotation invalide : un objet JSON est attendu");
  // Colour and width are read before the type, so a wrong one is refused on any element.
  const auto couleur = static_cast<QRgb>(lireEntier(map, "couleur", couleurParDefaut));
  const double epaisseur = lireReel(map, "epaisseur", epaisseurParDefaut);
  const auto type = map.find("type");
  if (type == map.end() || !type->is_string()) return nullptr;
  const auto& nom = type->get_ref<const std::string&>();
  const auto genre = std::find_if(std::begin(genres), std::end(genres),
                                  [&](const Enregistrement& e) { return e.type == nom; });
  if (genre == std::end(genres)) return nullptr;
  return genre->lire(map, QString::fromStdString(nom), couleur, epaisseur);
}

Json ecrireListe(const ListeAnnotations& annotations) {
  Json tableau = Json::array();
  for (const auto& annotation : annotations) tableau.push_back(annotation->toJson());
  return tableau;
}

ListeAnnotations lireListe(const Json& tableau) {
  if (!tableau.is_array()) throw ErreurType("Annotations invalides : un tableau JSON est attendu");
  ListeAnnotations annotations;
  for (const auto& element : tableau) {
    // A null result leaves no gap, so positions in the list may differ from those in the array.
    if (auto annotation = Annotation::fromJson(element))
      annotations.push_back(std::move(annotation));
  }
  return annotations;
}

QRectF _normaliser(const QRectF& rect) {
  // A rectangle with left 10 and width -4 comes out with left 6 and right 10.
  return QRectF(QPointF(std::min(rect.left(), rect.right()), std::min(rect.top(), rect.bottom())),
                QPointF(std::max(rect.left(), rect.right()), std::max(rect.top(), rect.bottom())));
}

}  // namespace quillax::annotations
