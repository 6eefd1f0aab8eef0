/*
 * Draws the editor's tool icons as vector shapes on a 24-unit grid, y growing downwards. Each
 * factory hands a lambda to iconeAuTrait, which sets a round pen and no brush first, or to
 * iconeDessinee, which sets neither. The lambda runs later, whenever Qt paints the icon, so what
 * it needs from the factory is captured by value. Positions go through pt and rect24; bare lengths
 * such as radii must be multiplied by u to follow the icon's size.
 */
#include <QPainterPath>

#include "composants/icones.hpp"
#include "composants/moteur_icone.hpp"

namespace quillax {

QIcon iconeSelection(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal) {
    p.drawPolygon(QPolygonF{pt(z, 6, 3), pt(z, 6, 19), pt(z, 10, 15), pt(z, 13, 21), pt(z, 15.5, 20), pt(z, 12.5, 14),
                            pt(z, 18, 14)});
  });
}

QIcon iconeCrayon(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal) {
    QPainterPath chemin(pt(z, 3, 15));
    // The two curves meet at (11, 12) without a corner because the control points on either side,
    // (10, 5) and (12, 19), lie on one line through it.
    chemin.cubicTo(pt(z, 6, 5), pt(z, 10, 5), pt(z, 11, 12));
    chemin.cubicTo(pt(z, 12, 19), pt(z, 17, 19), pt(z, 21, 9));
    p.drawPath(chemin);
  });
}

QIcon iconeLigne(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal) { p.drawLine(pt(z, 4, 12), pt(z, 20, 12)); });
}

QIcon iconeFleche(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal u) {
    p.drawLine(pt(z, 5, 19), pt(z, 19, 5));
    // The shaft climbs to the right, which is -45 with y downwards. The head's strokes end near
    // (17.2, 11.8) and (12.2, 6.8).
    pointe(p, pt(z, 19, 5), -45, 7 * u);
  });
}

QIcon iconeRectangle(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal u) {
    p.drawRoundedRect(rect24(z, 4, 4, 16, 16), 1.5 * u, 1.5 * u);
  });
}

QIcon iconeEllipse(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal) { p.drawEllipse(rect24(z, 3.5, 3.5, 17, 17)); });
}

QIcon iconeSurligneur(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal) {
    p.drawPolygon(QPolygonF{pt(z, 14, 3), pt(z, 20, 9), pt(z, 12, 17), pt(z, 6, 11)});
    // Starts and ends on two corners of the body, (6, 11) and (12, 17), so the tip stays joined to
    // it; move them together.
    p.drawPolyline(QPolygonF{pt(z, 6, 11), pt(z, 4, 17), pt(z, 6, 19), pt(z, 12, 17)});
    p.drawLine(pt(z, 3, 21.5), pt(z, 21, 21.5));
  });
}

QIcon iconeTexte(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal) {
    p.drawLine(pt(z, 5, 5), pt(z, 19, 5));
    p.drawLine(pt(z, 12, 5), pt(z, 12, 20));
  });
}

QIcon iconeNumero(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal u) {
    p.drawRoundedRect(rect24(z, 3.5, 3.5, 17, 17), 3 * u, 3 * u);
    // The digit is made of strokes rather than text, so it does not depend on a font.
    p.drawPolyline(QPolygonF{pt(z, 10, 9), pt(z, 12.5, 7.5), pt(z, 12.5, 16.5)});
    p.drawLine(pt(z, 10, 16.5), pt(z, 15, 16.5));
  });
}

QIcon iconeFlou(const QColor& couleur) {
  return iconeDessinee([couleur](QPainter& p, const QRectF& z, qreal u) {
    p.setPen(Qt::NoPen);
    for (int ligne = 0; ligne < 4; ++ligne)
      for (int colonne = 0; colonne < 4; ++colonne) {
        // Dots fade and shrink away from the centre, as a blur spreads them.
        const qreal distance = std::abs(ligne - 1.5) + std::abs(colonne - 1.5);
        // Distance runs from 1 for the four middle dots to 3 at the corners, so opacity falls from
        // 78 % to 34 % of the colour's own alpha. A larger grid needs a smaller factor: past about
        // 4.5 the alpha would turn negative.
        p.setBrush(QColor(couleur.red(), couleur.green(), couleur.blue(),
                          static_cast<int>(couleur.alpha() * (1.0 - distance * 0.22))));
        p.drawEllipse(pt(z, 4.5 + colonne * 5, 4.5 + ligne * 5), (2.2 - distance * 0.35) * u, (2.2 - distance * 0.35) * u);
      }
  });
}

QIcon iconePixel(const QColor& couleur) {
  return iconeAuTrait(couleur, [couleur](QPainter& p, const QRectF& z, qreal u) {
    p.drawRoundedRect(rect24(z, 3.5, 3.5, 17, 17), 1.5 * u, 1.5 * u);
    p.setPen(Qt::NoPen);
    p.setBrush(couleur);
    // Cells of a 4 by 4 grid that fills the frame exactly: 3.5 + 4 × 4.25 = 20.5. The first pair
    // is spelled out because it gives the list its element type.
    for (const auto& [x, y] : {std::pair{3.5, 3.5}, {12.0, 3.5}, {7.75, 7.75}, {3.5, 12.0}, {12.0, 12.0}, {16.25, 16.25}})
      p.drawRect(rect24(z, x, y, 4.25, 4.25));
  });
}

QIcon iconeRecadrage(const QColor& couleur) {
  return iconeAuTrait(couleur, [](QPainter& p, const QRectF& z, qreal) {
    // This elbow and the next are mirror images across the diagonal; they cross at (6, 6) and (18,
    // 18).
    p.drawPolyline(QPolygonF{pt(z, 6, 2), pt(z, 6, 18), pt(z, 22, 18)});
    p.drawPolyline(QPolygonF{pt(z, 2, 6), pt(z, 18, 6), pt(z, 18, 22)});
  });
}

}  // namespace quillax
