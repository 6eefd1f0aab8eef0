/*
 * Draws the application's icons as vector strokes, so that no picture files are needed. Each
 * function takes a colour and gives a drawing routine to iconeAuTrait, or to iconeDessinee for the
 * one icon made only of filled dots. Coordinates are laid out on a grid of 24 with its centre at
 * 12, 12. The colour is fixed when the function is called, so a button that follows the theme
 * calls it again.
 */
#include "composants/icones.hpp"

#include <QPainterPath>

#include "composants/moteur_icone.hpp"

namespace quillax {

namespace {

// The tray that the import and export arrows leave or enter.
void bac(QPainter& p, const QRectF& z) {
  p.drawPolyline(QPolygonF{pt(z, 4, 14), pt(z, 4, 20), pt(z, 20, 20), pt(z, 20, 14)});
}

// Shared by the outlined and the filled pin, so that a button switching between them keeps the
// same silhouette.
QPolygonF corpsEpingle(const QRectF& z) {
  return {pt(z, 9, 3), pt(z, 15, 3), pt(z, 15, 9), pt(z, 18, 14), pt(z, 6, 14), pt(z, 9, 9)};
}

}  // namespace

QIcon iconeErreur(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal) {
    p.drawEllipse(rect24(z, 2.5, 2.5, 19, 19));
    p.drawLine(pt(z, 12, 7), pt(z, 12, 13));
    // A single point shows as a dot as wide as the pen, under the bar of the exclamation mark.
    p.drawPoint(pt(z, 12, 16.5));
  });
}

QIcon iconeCopier(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal u) {
    p.drawRoundedRect(rect24(z, 8, 8, 12, 13), 2 * u, 2 * u);
    // The sheet behind is left open where the front one covers it: its right side stops at y 5,
    // above the front sheet's top at 8, and its left side at y 15. QPainterPath::arcTo takes whole
    // degrees, unlike drawArc, which counts in sixteenths.
    QPainterPath arriere;
    arriere.moveTo(pt(z, 16, 5));
    arriere.lineTo(pt(z, 16, 4));
    arriere.arcTo(rect24(z, 12, 2, 4, 4), 0, 90);
    arriere.lineTo(pt(z, 6, 2));
    arriere.arcTo(rect24(z, 4, 2, 4, 4), 90, 90);
    arriere.lineTo(pt(z, 4, 15));
    p.drawPath(arriere);
  });
}

QIcon iconeRetour(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal u) {
    p.drawLine(pt(z, 19, 12), pt(z, 5, 12));
    // The head's angle is the way it points, turning clockwise: 0 is right, 90 down, 180 left and
    // -90 up. Its tip sits on the end of the shaft.
    pointe(p, pt(z, 5, 12), 180, 7 * u);
  });
}

QIcon iconeActualiser(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal u) {
    // The arc runs counterclockwise from 60 degrees over 300, which leaves a gap at the upper
    // right. Its start is at 12 + 8 × cos 60° = 16 and 12 - 8 × sin 60° ≈ 5.1, where the head is
    // placed; 30 is the tangent there for a clockwise turn.
    p.drawArc(rect24(z, 4, 4, 16, 16), 60 * 16, 300 * 16);
    pointe(p, pt(z, 16, 5.1), 30, 4.5 * u);
  });
}

QIcon iconeFenetre(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal u) {
    p.drawRoundedRect(rect24(z, 3, 4, 18, 16), 2.5 * u, 2.5 * u);
    p.drawLine(pt(z, 3, 9), pt(z, 21, 9));
  });
}

QIcon iconeReglages(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal u) {
    p.drawEllipse(rect24(z, 9, 9, 6, 6));
    p.drawEllipse(rect24(z, 5.5, 5.5, 13, 13));
    for (int i = 0; i < 8; ++i) {
      // Each tooth starts as a full spoke from the centre, 9.5 long, one every 45 degrees. Its
      // inner end then moves out to 6.5, the radius of the outer ring, so the tooth stands on the
      // ring without crossing it.
      QLineF dent = QLineF::fromPolar(9.5 * u, i * 45.0).translated(pt(z, 12, 12));
      dent.setP1(dent.pointAt(6.5 / 9.5));
      p.drawLine(dent);
    }
  });
}

QIcon iconeRecherche(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal) {
    p.drawEllipse(rect24(z, 4, 4, 12, 12));
    // The lens has its centre at 10, 10 and a radius of 6, so its rim crosses the diagonal near
    // 14.2; the handle starts just beyond.
    p.drawLine(pt(z, 14.5, 14.5), pt(z, 20, 20));
  });
}

QIcon iconeEffacer(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal) {
    p.drawLine(pt(z, 6, 6), pt(z, 18, 18));
    p.drawLine(pt(z, 18, 6), pt(z, 6, 18));
  });
}

QIcon iconeEcran(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal u) {
    p.drawRoundedRect(rect24(z, 2.5, 4, 19, 13), 2 * u, 2 * u);
    p.drawLine(pt(z, 12, 17), pt(z, 12, 20.5));
    p.drawLine(pt(z, 8, 20.5), pt(z, 16, 20.5));
  });
}

QIcon iconeMinuteur(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal) {
    p.drawEllipse(rect24(z, 4, 5, 16, 16));
    // Both hands start at 12, 13, the centre of the dial, which sits low to leave room for the
    // button above it.
    p.drawLine(pt(z, 12, 13), pt(z, 12, 9));
    p.drawLine(pt(z, 12, 13), pt(z, 15, 14.5));
    p.drawLine(pt(z, 10, 2.5), pt(z, 14, 2.5));
  });
}

QIcon iconeImporter(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal u) {
    bac(p, z);
    p.drawLine(pt(z, 12, 3), pt(z, 12, 15));
    pointe(p, pt(z, 12, 15), 90, 5 * u);
  });
}

// A page taller than the view, scrolled down.
QIcon iconeDefilement(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal u) {
    p.drawRoundedRect(rect24(z, 5, 2.5, 14, 19), 2 * u, 2 * u);
    p.drawLine(pt(z, 12, 6.5), pt(z, 12, 16));
    pointe(p, pt(z, 12, 16), 90, 4 * u);
  });
}

QIcon iconeExporter(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal u) {
    bac(p, z);
    p.drawLine(pt(z, 12, 15), pt(z, 12, 3));
    pointe(p, pt(z, 12, 3), -90, 5 * u);
  });
}

QIcon iconeEpingle(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal) {
    p.drawPolygon(corpsEpingle(z));
    p.drawLine(pt(z, 12, 14), pt(z, 12, 21));
  });
}

QIcon iconeEpinglePleine(const QColor& couleur) {
  return iconeAuTrait(couleur, [couleur](QPainter& p, const QRectF& z, qreal) {
    // The fill needs the colour itself, hence the capture that the outlined pin does without.
    p.setBrush(couleur);
    p.drawPolygon(corpsEpingle(z));
    p.drawLine(pt(z, 12, 14), pt(z, 12, 21));
  });
}

QIcon iconeSupprimer(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal) {
    p.drawLine(pt(z, 4, 6.5), pt(z, 20, 6.5));
    p.drawPolyline(QPolygonF{pt(z, 9.5, 6.5), pt(z, 9.5, 3.5), pt(z, 14.5, 3.5), pt(z, 14.5, 6.5)});
    p.drawPolyline(QPolygonF{pt(z, 6, 6.5), pt(z, 7, 20.5), pt(z, 17, 20.5), pt(z, 18, 6.5)});
    p.drawLine(pt(z, 10, 10.5), pt(z, 10, 16.5));
    p.drawLine(pt(z, 14, 10.5), pt(z, 14, 16.5));
  });
}

QIcon iconeAutresActions(const QColor& couleur) {
  return iconeDessinee([couleur](QPainter& p, const QRectF& z, qreal u) {
    // The dots are filled without an outline, so their radius stays exactly 1.8 units whatever the
    // pen.
    p.setPen(Qt::NoPen);
    p.setBrush(couleur);
    for (const qreal x : {5.0, 12.0, 19.0}) p.drawEllipse(pt(z, x, 12), 1.8 * u, 1.8 * u);
  });
}

QIcon iconeAnnuler(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal u) {
    QPainterPath chemin(pt(z, 5, 9));
    chemin.lineTo(pt(z, 14.5, 9));
    // Starting at the top of the circle, a negative sweep goes clockwise through the right side to
    // the bottom, at 15, 19. The path joins the line's end at 14.5 to the arc's start at 15 by
    // itself.
    chemin.arcTo(rect24(z, 10, 9, 10, 10), 90, -180);
    chemin.lineTo(pt(z, 9, 19));
    p.drawPath(chemin);
    pointe(p, pt(z, 5, 9), 180, 5 * u);
  });
}

QIcon iconeRetablir(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal u) {
    QPainterPath chemin(pt(z, 19, 9));
    chemin.lineTo(pt(z, 9.5, 9));
    // The mirror image of iconeAnnuler about x 12: each x becomes 24 - x and the sweep changes
    // sign, so a change to one shape has to be carried over to the other.
    chemin.arcTo(rect24(z, 4, 9, 10, 10), 90, 180);
    chemin.lineTo(pt(z, 15, 19));
    p.drawPath(chemin);
    pointe(p, pt(z, 19, 9), 0, 5 * u);
  });
}

QIcon iconeImageCassee(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal u) {
    // A picture whose frame a crack runs through.
    p.drawPolyline(QPolygonF{pt(z, 12, 3.5), pt(z, 5.5, 3.5)});
    // Each corner is a quarter circle whose ends meet the straight edges: this one goes from 5.5,
    // 3.5 to 3.5, 5.5.
    p.drawArc(rect24(z, 3.5, 3.5, 4, 4), 90 * 16, 90 * 16);
    p.drawPolyline(QPolygonF{pt(z, 3.5, 5.5), pt(z, 3.5, 18.5)});
    p.drawArc(rect24(z, 3.5, 16.5, 4, 4), 180 * 16, 90 * 16);
    p.drawPolyline(QPolygonF{pt(z, 5.5, 20.5), pt(z, 10, 20.5)});
    p.drawPolyline(QPolygonF{pt(z, 15, 3.5), pt(z, 18.5, 3.5)});
    p.drawArc(rect24(z, 16.5, 3.5, 4, 4), 0, 90 * 16);
    p.drawPolyline(QPolygonF{pt(z, 20.5, 5.5), pt(z, 20.5, 18.5)});
    p.drawArc(rect24(z, 16.5, 16.5, 4, 4), 270 * 16, 90 * 16);
    p.drawPolyline(QPolygonF{pt(z, 18.5, 20.5), pt(z, 13, 20.5)});
    // The crack joins the end of the left half's top edge, at x 12, to the end of the right half's
    // bottom edge, at x 13. The frame stays open from 12 to 15 at the top and from 10 to 13 at the
    // bottom, so the halves look parted.
    p.drawPolyline(QPolygonF{pt(z, 12, 3.5), pt(z, 10.5, 9), pt(z, 14, 12.5), pt(z, 11.5, 16), pt(z, 13, 20.5)});
    // The hills stop at x 11, short of the crack, and the sun below lies wholly on its other side.
    p.drawPolyline(QPolygonF{pt(z, 3.5, 16), pt(z, 8, 12), pt(z, 11, 14.5)});
    p.drawEllipse(pt(z, 16.5, 8.5), 1.5 * u, 1.5 * u);
  });
}

}  // namespace quillax
