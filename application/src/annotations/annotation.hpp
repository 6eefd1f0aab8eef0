#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <typeinfo>
#include <vector>

#include "annotations/outil.hpp"

namespace quillax::annotations {

class Annotation;
class ApercuFlou;
struct ZoneFloue;

// Member order is part of the annotation format, and a real must stay apart from an integer
// (an `n` written 3.0 is refused): Qt's JSON values keep neither.
using Json = nlohmann::ordered_json;

inline constexpr QRgb couleurParDefaut = 0xFF2B5FD9;
inline constexpr double epaisseurParDefaut = 4;

// What the masks read while drawing: the raw image and its reduced copy (null when there is none).
struct Sources {
  const QImage& image;
  const QImage& imagePixelisee;
  // The editor's view only. With `apercu`, blur masks whose exact blur is not made yet are
  // drawn from it and their zones noted in `flousManquants`, for the view to have them made.
  const ApercuFlou* apercu = nullptr;
  std::vector<ZoneFloue>* flousManquants = nullptr;
  // Long pen strokes are drawn from pictures kept between frames.
  bool memoriser = false;
};

// The editor's list, in drawing order: first drawn first.
using ListeAnnotations = std::vector<std::unique_ptr<Annotation>>;

// How a tool places the kind it is named after.
enum class Pose {
  aucune,   // the tool draws no object (selection, crop)
  glisser,  // begun where a drag starts, stretched while it goes on
  toucher,  // put down whole by a tap
  ecrire,   // put down by a tap once its text is entered
};

// What a new object begins with: where its gesture starts and the editor's values.
struct Amorce {
  QPointF point;
  QRgb couleur;
  double epaisseur;
  // The editor's text size: a text's font size; a marker's radius follows from it.
  double taille;
  // The entered text, for a text label.
  QString texte = {};
  // The objects already drawn: a marker takes the number after the highest of theirs.
  const ListeAnnotations* objets = nullptr;
};

// An object drawn over a capture, in pixels of its raw image.
class Annotation {
 public:
  QRgb couleur;
  double epaisseur;

  virtual ~Annotation() = default;

  virtual QString type() const = 0;
  virtual QRectF bornes() const = 0;
  virtual void deplacer(QPointF delta) = 0;
  // Every kind but the line: `bornes` grown by `tolerance`, right and bottom edges outside.
  virtual bool touche(QPointF point, double tolerance) const;
  virtual Json champs() const = 0;
  Json toJson() const;
  virtual void peindre(QPainter& canvas, const Sources& sources) const = 0;

  // A drag that began at `depart` is now at `point`. Kinds placed by a tap do not stretch.
  virtual void etirer(QPointF depart, QPointF point);
  // Whether a drawn object is only a press without a real drag: `bornes` under `cote` in
  // both directions. A pen stroke never is; a press keeps its dot.
  virtual bool tropPetit(double cote) const;
  // The text a double tap edits, for the kinds that hold one; null for the others.
  virtual QString* texteModifiable() { return nullptr; }

  // A kind whose drawing only grows while it is stretched (a pen stroke) can be drawn in
  // steps on a layer kept by the caller. `etapes` is how many it has, 0 for a kind drawn
  // whole every time; `peindreEtapes` draws the steps after the first `deja` on `calque`
  // (in image pixels) and gives the rectangle it drew on.
  virtual qsizetype etapes() const { return 0; }
  virtual QRectF peindreEtapes(QPainter& calque, qsizetype deja) const;

  // Nothing for an unknown or missing `type`; ErreurType for a member of the wrong kind.
  static std::unique_ptr<Annotation> fromJson(const Json& map);
  // A new object of the kind `outil` is named after, begun from `amorce`; nothing for a tool
  // that draws no object.
  static std::unique_ptr<Annotation> creer(Outil outil, const Amorce& amorce);
  static Pose pose(Outil outil);
  // Every `type` read, in the table's order.
  static std::vector<QString> typesConnus();

  // Same kind, same traits, same own values.
  friend bool operator==(const Annotation& a, const Annotation& b) {
    return typeid(a) == typeid(b) && a.type() == b.type() && a.couleur == b.couleur &&
           a.epaisseur == b.epaisseur && a.memesValeurs(b);
  }

 protected:
  Annotation(QRgb couleur, double epaisseur) : couleur(couleur), epaisseur(epaisseur) {}

 private:
  // Called only on an object of the same dynamic type.
  virtual bool memesValeurs(const Annotation& autre) const = 0;
};

// A kind's own changeable fields live in `Valeurs`, a value type with a defaulted
// operator==, so that a new field is compared without anyone remembering to.
template <class Genre, class Valeurs>
class Sorte : public Annotation, public Valeurs {
 protected:
  Sorte(Valeurs valeurs, QRgb couleur, double epaisseur)
      : Annotation(couleur, epaisseur), Valeurs(std::move(valeurs)) {}

 private:
  bool memesValeurs(const Annotation& autre) const final {
    return static_cast<const Valeurs&>(*this) ==
           static_cast<const Valeurs&>(static_cast<const Genre&>(autre));
  }
};

Json ecrireListe(const ListeAnnotations& annotations);
// `tableau` must be an array of objects; elements of an unknown type are skipped.
ListeAnnotations lireListe(const Json& tableau);

// Left ≤ right and top ≤ bottom.
QRectF _normaliser(const QRectF& rect);

}  // namespace quillax::annotations
