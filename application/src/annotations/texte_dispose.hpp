#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <optional>

namespace quillax::annotations {

// Text laid out left to right with no width limit, so only its own line breaks start new
// lines. Its font size is in the units it is painted in (image pixels), whatever the screen.
class TexteDispose {
 public:
  struct Ombre {
    QColor couleur;
    double rayonFlou;
  };

  TexteDispose(const QString& texte, double taillePolice, QFont::Weight graisse, QColor couleur,
               std::optional<Ombre> ombre = std::nullopt);

  // The widest line by the height of all lines.
  QSizeF taille() const { return taille_; }
  void peindre(QPainter& canvas, QPointF coin) const;

 private:
  // QTextLayout can be neither copied nor moved.
  std::unique_ptr<QTextLayout> disposition_;
  double taillePolice_;
  QFont::Weight graisse_;
  QColor couleur_;
  std::optional<Ombre> ombre_;
  QSizeF taille_;
};

}  // namespace quillax::annotations
