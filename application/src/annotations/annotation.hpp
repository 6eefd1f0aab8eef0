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

namespace quillax::annotations {

// Member order is part of the annotation format, and a real must stay apart from an integer
// (an `n` written 3.0 is refused): Qt's JSON values keep neither.
using Json = nlohmann::ordered_json;

inline constexpr QRgb couleurParDefaut = 0xFF2B5FD9;
inline constexpr double epaisseurParDefaut = 4;

// What the masks read while drawing: the raw image and its reduced copy (null when there is none).
struct Sources {
  const QImage& image;
  const QImage& imagePixelisee;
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

  // Nothing for an unknown or missing `type`; ErreurType for a member of the wrong kind.
  static std::unique_ptr<Annotation> fromJson(const Json& map);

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

// The editor's list, in drawing order: first drawn first.
using ListeAnnotations = std::vector<std::unique_ptr<Annotation>>;

Json ecrireListe(const ListeAnnotations& annotations);
// `tableau` must be an array of objects; elements of an unknown type are skipped.
ListeAnnotations lireListe(const Json& tableau);

// Left ≤ right and top ≤ bottom.
QRectF _normaliser(const QRectF& rect);

}  // namespace quillax::annotations
