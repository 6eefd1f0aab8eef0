#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QScreen>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "capture/bureau_x11.hpp"

namespace quillax::test {

// What the test's X server shows now, read back through `import`.
inline QImage ecranX11(const QString& dossier) {
  const QString chemin = dossier + QStringLiteral("/ecran.png");
  outil({"import", "-silent", "-window", "root", chemin.toStdString()});
  return QImage(chemin).convertToFormat(QImage::Format_RGB32);
}

// The plain desktop of the x11 tests (`xsetroot -solid`).
inline const QString BUREAU_X11 = QStringLiteral("#5080B0");

// Whether `ecran` shows the area selector's frame over that desktop: its colour under the
// shade, near the bottom-left corner (away from the instruction and the indicator).
inline bool selecteurAfficheX11(QScreen& ecran) {
  const QImage vue = ecran.grabWindow(0, 10, ecran.geometry().height() - 10, 1, 1).toImage();
  if (vue.isNull()) return false;
  const QColor vu = vue.pixelColor(0, 0);
  const QColor bureau(BUREAU_X11);
  const auto proche = [](int composante, int sous) { return std::abs(composante - sous * (255 - 107) / 255) <= 4; };
  return proche(vu.red(), bureau.red()) && proche(vu.green(), bureau.green()) && proche(vu.blue(), bureau.blue());
}

// Puts on the root window a picture of `taille` whose pixels all differ from their neighbours,
// so that a shift or a swapped channel shows, and returns it; a block at the bottom-left
// corner of each display of `ecrans` keeps the plain desktop's colour, where
// selecteurAfficheX11 looks.
inline QImage motifSurLeBureauX11(QSize taille, const std::vector<QRect>& ecrans, const QString& dossier) {
  QImage motif(taille, QImage::Format_RGB32);
  std::uint32_t graine = 12345;
  for (int y = 0; y < taille.height(); ++y) {
    auto* ligne = reinterpret_cast<QRgb*>(motif.scanLine(y));
    for (int x = 0; x < taille.width(); ++x) {
      graine = graine * 1664525u + 1013904223u;
      ligne[x] = 0xff000000u | (graine >> 8);
    }
  }
  for (const QRect& e : ecrans)
    for (int y = e.bottom() - 40; y <= e.bottom(); ++y)
      for (int x = e.left(); x < e.left() + 40; ++x) motif.setPixelColor(x, y, QColor(BUREAU_X11));
  const QString chemin = dossier + QStringLiteral("/motif.png");
  motif.save(chemin);
  outil({"bash", "-c", "display -window root '" + chemin.toStdString() + "' || true"});
  return motif;
}

// Where a window's content lies on the screen, as `xwininfo` reports it; empty when the
// window has gone.
inline QRect placeX11(const QString& id) {
  const std::string infos = outil({"bash", "-c", "xwininfo -id " + id.toStdString() + " 2>/dev/null || true"});
  const auto valeur = [&](const std::string& nom) {
    const std::size_t ou = infos.find(nom);
    return ou == std::string::npos ? 0 : std::stoi(infos.substr(ou + nom.size()));
  };
  return QRect(valeur("Absolute upper-left X:"), valeur("Absolute upper-left Y:"), valeur("Width:"), valeur("Height:"));
}

// Whether the window manager leaves this window alone, as it does menus and tooltips.
inline bool horsGestionnaireX11(const QString& id) {
  return outil({"bash", "-c", "xwininfo -id " + id.toStdString() + " 2>/dev/null || true"})
             .find("Override Redirect State: yes") != std::string::npos;
}

// A click of the left button there, the pointer having rested a moment.
inline void cliquerX11(QPoint ou) {
  outil({"xdotool", "mousemove", std::to_string(ou.x()), std::to_string(ou.y()), "sleep", "0.1", "click", "1"});
}

// Pressed, moved in four steps as a hand moves, so that the drag is seen as one, released.
inline void glisserX11(QPoint de, QPoint a) {
  outil({"xdotool", "mousemove", std::to_string(de.x()), std::to_string(de.y()), "mousedown", "1"});
  for (int pas = 1; pas <= 4; ++pas) {
    const QPoint p = de + (a - de) * pas / 4;
    outil({"xdotool", "mousemove", std::to_string(p.x()), std::to_string(p.y())});
  }
  outil({"xdotool", "mouseup", "1"});
}

// A patch of pixels: the rectangle around it and how many it holds.
struct Amas {
  QRect cadre;
  qsizetype pixels = 0;
};

// The largest patch of touching pixels (sides only) that match, outside `exclue`.
inline std::optional<Amas> plusGrandAmas(const QImage& image, const std::function<bool(QColor)>& convient,
                                         const QRect& exclue = {}) {
  const int largeur = image.width();
  std::vector<bool> vu(static_cast<std::size_t>(largeur) * image.height());
  const auto aPrendre = [&](QPoint p) {
    return image.rect().contains(p) && !exclue.contains(p) && !vu[static_cast<std::size_t>(p.y()) * largeur + p.x()] &&
           convient(image.pixelColor(p));
  };
  std::optional<Amas> plusGrande;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < largeur; ++x) {
      if (!aPrendre({x, y})) continue;
      Amas tache;
      std::vector<QPoint> pile{{x, y}};
      vu[static_cast<std::size_t>(y) * largeur + x] = true;
      while (!pile.empty()) {
        const QPoint p = pile.back();
        pile.pop_back();
        tache.cadre |= QRect(p, QSize(1, 1));
        ++tache.pixels;
        for (const QPoint voisin : {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)})
          if (aPrendre(voisin)) {
            vu[static_cast<std::size_t>(voisin.y()) * largeur + voisin.x()] = true;
            pile.push_back(voisin);
          }
      }
      if (!plusGrande || tache.pixels > plusGrande->pixels) plusGrande = tache;
    }
  return plusGrande;
}

}  // namespace quillax::test
