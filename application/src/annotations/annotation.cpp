/*
 * Reads drawn objects from JSON, writes them back and starts new ones for the drawing tools.
 * Reading and creating both look up a row of one constant table, by the `type` string or by the
 * tool's name, and call the function that row holds, so nothing here branches on a kind. Writing
 * needs no table: the shared members come first, then whatever the object's own champs() gives.
 * The list functions apply this to a whole drawing, and the other methods are defaults that a kind
 * may override.
 */
#include "annotations/annotation.hpp"

#include <algorithm>
#include <cmath>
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
using Createur = std::unique_ptr<Annotation> (*)(const QString& type, const Amorce& amorce);

// The one table of kinds: a new kind is one row here. The tool that draws a kind bears the
// kind's `type` as its name.
struct Enregistrement {
  std::string_view type;
  Lecteur lire;
  Createur creer;
  Pose pose;
};

constexpr Enregistrement genres[] = {
    {"crayon", &Crayon::lire, &Crayon::creer, Pose::glisser},
    {"ligne", &Ligne::lire, &Ligne::creer, Pose::glisser},
    {"fleche", &Ligne::lire, &Ligne::creer, Pose::glisser},
    {"rectangle", &Forme::lire, &Forme::creer, Pose::glisser},
    {"ellipse", &Forme::lire, &Forme::creer, Pose::glisser},
    {"surligneur", &Forme::lire, &Forme::creer, Pose::glisser},
    {"flou", &Masque::lire, &Masque::creer, Pose::glisser},
    {"pixel", &Masque::lire, &Masque::creer, Pose::glisser},
    {"texte", &Texte::lire, &Texte::creer, Pose::ecrire},
    {"numero", &Numero::lire, &Numero::creer, Pose::toucher},
};
// Checked at compile time so that callers can use a row's functions without a null test, and so
// that Pose::aucune can only mean that a tool has no row.
static_assert(std::ranges::all_of(genres, [](const Enregistrement& e) {
  return e.lire && e.creer && e.pose != Pose::aucune;
}));

// The match is exact, case included. The pointer leads into the constant table, so it stays valid
// and must not be deleted; null means no such kind.
const Enregistrement* _genre(std::string_view type) {
  const auto genre = std::find_if(std::begin(genres), std::end(genres),
                                  [&](const Enregistrement& e) { return e.type == type; });
  return genre == std::end(genres) ? nullptr : genre;
}

const Enregistrement* _genre(Outil outil) { return _genre(nom(outil).toStdString()); }

// Left ≤ x < right and top ≤ y < bottom, unlike QRectF::contains.
bool contient(const QRectF& rect, QPointF point) {
  return rect.left() <= point.x() && point.x() < rect.right() && rect.top() <= point.y() &&
         point.y() < rect.bottom();
}

}  // namespace

// Bounds from 10 to 20 with a tolerance of 3 accept x from 7 up to, but not including, 23. With a
// tolerance of 0, bounds without width or height contain no point at all.
bool Annotation::touche(QPointF point, double tolerance) const {
  return contient(bornes().adjusted(-tolerance, -tolerance, tolerance, tolerance), point);
}

void Annotation::etirer(QPointF, QPointF) {}

bool Annotation::tropPetit(double cote) const {
  const QRectF rect = bornes();
  // Both sides must be short: with `cote` at 4, a flat drag of 100 × 0 is kept. The absolute
  // values make a drag to the left or upwards, whose size is negative, count by its length.
  return std::abs(rect.width()) < cote && std::abs(rect.height()) < cote;
}

QRectF Annotation::peindreEtapes(QPainter&, qsizetype) const { return {}; }

Json Annotation::toJson() const {
  Json objet = {{"type", type().toStdString()}, {"couleur", couleur}, {"epaisseur", epaisseur}};
  // Kept in a named variable because items() only refers to the object it walks, which has to
  // outlive the loop.
  const Json propres = champs();
  // A new key goes to the end, which keeps the member order; a key already present would have its
  // value replaced.
  for (const auto& [cle, valeur] : propres.items()) objet[cle] = valeur;
  return objet;
}

std::unique_ptr<Annotation> Annotation::fromJson(const Json& map) {
  if (!map.is_object()) throw ErreurType("Annotation invalide : un objet JSON est attendu");
  // Colour and width are read before the type, so a wrong one is refused on any element.
  const auto couleur = static_cast<QRgb>(lireEntier(map, "couleur", couleurParDefaut));
  const double epaisseur = lireReel(map, "epaisseur", epaisseurParDefaut);
  const auto type = map.find("type");
  // A `type` that is not a string is treated as unknown, not as an error, unlike the other
  // members.
  if (type == map.end() || !type->is_string()) return nullptr;
  const auto& nom = type->get_ref<const std::string&>();
  const Enregistrement* genre = _genre(nom);
  if (!genre) return nullptr;
  // The name is handed on because one reader can serve several rows, as with "ligne" and "fleche".
  return genre->lire(map, QString::fromStdString(nom), couleur, epaisseur);
}

std::unique_ptr<Annotation> Annotation::creer(Outil outil, const Amorce& amorce) {
  const Enregistrement* genre = _genre(outil);
  if (!genre) return nullptr;
  return genre->creer(nom(outil), amorce);
}

Pose Annotation::pose(Outil outil) {
  const Enregistrement* genre = _genre(outil);
  return genre ? genre->pose : Pose::aucune;
}

std::vector<QString> Annotation::typesConnus() {
  std::vector<QString> types;
  for (const Enregistrement& genre : genres)
    types.push_back(QString::fromUtf8(genre.type.data(), qsizetype(genre.type.size())));
  // The length is passed along because a string_view does not promise a terminating zero.
  return types;
}

Json ecrireListe(const ListeAnnotations& annotations) {
  Json tableau = Json::array();
  // Each pointer is followed without a test, so the list must not hold null; lireListe leaves
  // nulls out for its part.
  for (const auto& annotation : annotations) tableau.push_back(annotation->toJson());
  return tableau;
}

ListeAnnotations lireListe(const Json& tableau) {
  if (!tableau.is_array()) throw ErreurType("Annotations invalides : un tableau JSON est attendu");
  ListeAnnotations annotations;
  // An element that throws abandons the whole list, while an unknown kind is dropped. The result
  // can thus be shorter than the array, and writing it again loses the skipped elements.
  for (const auto& element : tableau) {
    if (auto annotation = Annotation::fromJson(element))
      annotations.push_back(std::move(annotation));
  }
  return annotations;
}

QRectF _normaliser(const QRectF& rect) {
  // A rectangle at left 10 with width -4 has its right edge at 6, and comes out as left 6, width
  // 4.
  return QRectF(QPointF(std::min(rect.left(), rect.right()), std::min(rect.top(), rect.bottom())),
                QPointF(std::max(rect.left(), rect.right()), std::max(rect.top(), rect.bottom())));
}

}  // namespace quillax::annotations
