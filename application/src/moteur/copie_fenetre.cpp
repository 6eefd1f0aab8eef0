/*
 * Puts a PNG on Qt's clipboard as a decoded image, refusing when no application window has the
 * focus.
 */
#include "moteur/copie_fenetre.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace quillax {

bool copierParLaFenetre(const QByteArray& png) {
  if (!QGuiApplication::focusWindow()) return false;
  QImage image;
  if (!image.loadFromData(png, "PNG")) return false;
  QGuiApplication::clipboard()->setImage(image);
  return true;
}

}  // namespace quillax
