#include "composants/icones.hpp"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace quillax {

namespace {

using Dessin = std::function<void(QPainter&, const QRectF&)>;

// Draws on demand, so that the icon stays sharp at every size and scale.
class MoteurIcone : public QIconEngine {
 public:
  explicit MoteurIcone(Dessin dessin) : dessin_(std::move(dessin)) {}

  void paint(QPainter* peintre, const QRect& zone, QIcon::Mode, QIcon::State) override {
    peintre->save();
    peintre->setRenderHint(QPainter::Antialiasing);
    dessin_(*peintre, QRectF(zone));
    peintre->restore();
  }
  QPixmap pixmap(const QSize& taille, QIcon::Mode mode, QIcon::State etat) override {
    QPixmap image(taille);
    image.fill(Qt::transparent);
    QPainter peintre(&image);
    paint(&peintre, QRect(QPoint(0, 0), taille), mode, etat);
    return image;
  }
  QIconEngine* clone() const override { return new MoteurIcone(dessin_); }

 private:
  Dessin dessin_;
};

QPen trait(const QColor& couleur, const QRectF& zone) {
  QPen crayon(couleur, zone.width() / 12.0);
  crayon.setCapStyle(Qt::RoundCap);
  crayon.setJoinStyle(Qt::RoundJoin);
  return crayon;
}

}  // namespace

QIcon iconeErreur(const QColor& couleur) {
  return QIcon(new MoteurIcone([couleur](QPainter& p, const QRectF& zone) {
    const qreal u = zone.width() / 24.0;
    p.setPen(trait(couleur, zone));
    p.drawEllipse(zone.adjusted(2.5 * u, 2.5 * u, -2.5 * u, -2.5 * u));
    const qreal x = zone.center().x();
    p.drawLine(QPointF(x, zone.top() + 7 * u), QPointF(x, zone.top() + 13 * u));
    p.drawPoint(QPointF(x, zone.top() + 16.5 * u));
  }));
}

QIcon iconeCopier(const QColor& couleur) {
  return QIcon(new MoteurIcone([couleur](QPainter& p, const QRectF& zone) {
    const qreal u = zone.width() / 24.0;
    p.setPen(trait(couleur, zone));
    p.drawRoundedRect(QRectF(zone.left() + 8 * u, zone.top() + 8 * u, 12 * u, 13 * u), 2 * u, 2 * u);
    QPainterPath arriere;
    arriere.moveTo(zone.left() + 16 * u, zone.top() + 5 * u);
    arriere.lineTo(zone.left() + 16 * u, zone.top() + 4 * u);
    arriere.arcTo(QRectF(zone.left() + 12 * u, zone.top() + 2 * u, 4 * u, 4 * u), 0, 90);
    arriere.lineTo(zone.left() + 6 * u, zone.top() + 2 * u);
    arriere.arcTo(QRectF(zone.left() + 4 * u, zone.top() + 2 * u, 4 * u, 4 * u), 90, 90);
    arriere.lineTo(zone.left() + 4 * u, zone.top() + 15 * u);
    p.drawPath(arriere);
  }));
}

}  // namespace quillax
