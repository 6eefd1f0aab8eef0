/*
 * Turns a drawing function into a QIcon: Qt calls the engine's paint for the size it needs, and
 * paint runs the function with the matching grid unit. Mode and state are ignored, so a disabled
 * icon looks like an enabled one.
 */
#include "composants/moteur_icone.hpp"

#include <QIconEngine>
#include <QPixmap>
#include <QtMath>

namespace quillax {

namespace {

class MoteurIcone : public QIconEngine {
 public:
  explicit MoteurIcone(DessinIcone dessin) : dessin_(std::move(dessin)) {}

  void paint(QPainter* peintre, const QRect& zone, QIcon::Mode, QIcon::State) override {
    peintre->save();
    peintre->setRenderHint(QPainter::Antialiasing);
    const QRectF carre = QRectF(zone);
    dessin_(*peintre, carre, carre.width() / 24.0);
    peintre->restore();
  }
  QPixmap pixmap(const QSize& taille, QIcon::Mode mode, QIcon::State etat) override {
    QPixmap image(taille);
    // A new pixmap has undefined contents, so it must be cleared before drawing.
    image.fill(Qt::transparent);
    QPainter peintre(&image);
    paint(&peintre, QRect(QPoint(0, 0), taille), mode, etat);
    return image;
  }
  QIconEngine* clone() const override { return new MoteurIcone(dessin_); }

 private:
  DessinIcone dessin_;
};

}  // namespace

// The QIcon takes ownership of the engine.
QIcon iconeDessinee(DessinIcone dessin) { return QIcon(new MoteurIcone(std::move(dessin))); }

QPen trait(const QColor& couleur, const QRectF& zone) {
  QPen crayon(couleur, zone.width() / 12.0);
  crayon.setCapStyle(Qt::RoundCap);
  crayon.setJoinStyle(Qt::RoundJoin);
  return crayon;
}

void pointe(QPainter& p, const QPointF& bout, qreal angle, qreal longueur) {
  // Each stroke runs back at 30° from the shaft: for angle 0 and length 10, about 8.7 left and 5
  // up or down.
  for (const qreal ecart : {150.0, -150.0}) {
    const qreal a = qDegreesToRadians(angle + ecart);
    p.drawLine(bout, bout + QPointF(std::cos(a), std::sin(a)) * longueur);
  }
}

}  // namespace quillax
