#include "ecrans/selecteur_zone/surface_zone.hpp"

#include <QCoreApplication>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "ecrans/selecteur_zone/peintre_selecteur.hpp"

namespace quillax {

SurfaceZone::SurfaceZone() : memoire_(this) { setSurfaceType(QSurface::RasterSurface); }

SurfaceZone* SurfaceZone::partagee() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  // Kept until the application quits: its memory is the point of it.
  static QPointer<SurfaceZone> surface;
  if (!surface) {
    surface = new SurfaceZone;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, surface, [] { delete surface; });
  }
  return surface;
}

QWidget* SurfaceZone::preter(QWidget* ecran, Peinture peinture) {
  ecran_ = ecran;
  peinture_ = std::move(peinture);
  setCursor(ecran->cursor());
  return QWidget::createWindowContainer(this, ecran);
}

void SurfaceZone::reprendre(QWidget* ecran) {
  if (ecran_ != ecran) return;
  hide();
  // Out of its container, which then no longer owns it.
  setParent(nullptr);
  ecran_ = nullptr;
  peinture_ = nullptr;
  aPeindre_ = QRegion();
}

void SurfaceZone::repeindre(const QRegion& region) {
  const bool demande = !aPeindre_.isEmpty();
  aPeindre_ += region;
  // Straight to the event loop, as a widget's repaint goes, rather than through requestUpdate()
  // which waits for the platform's next frame tick: 5 ms more behind the pointer under X11.
  if (!demande) QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

const uchar* SurfaceZone::pixels() {
  if (memoire_.size().isEmpty()) return nullptr;
  const auto* image = dynamic_cast<const QImage*>(memoire_.paintDevice());
  return image ? image->constBits() : nullptr;
}

void SurfaceZone::exposeEvent(QExposeEvent*) {
  if (!isExposed()) return;
  aPeindre_ = QRegion(QRect(QPoint(), size()));
  _peindre();
}

bool SurfaceZone::event(QEvent* evenement) {
  switch (evenement->type()) {
    case QEvent::UpdateRequest:
      _peindre();
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      if (ecran_) return QCoreApplication::sendEvent(ecran_, evenement);
      break;
    default:
      break;
  }
  return QWindow::event(evenement);
}

void SurfaceZone::_peindre() {
  if (!isExposed() || aPeindre_.isEmpty() || !peinture_) return;
  const QRegion region = aPeindre_ & QRect(QPoint(), size());
  aPeindre_ = QRegion();
  // Grows only: a smaller size would trade the memory kept for fresh memory next time.
  const QSize taille = memoire_.size().expandedTo(size());
  if (taille != memoire_.size()) memoire_.resize(taille);
  memoire_.beginPaint(region);
  {
    QPainter canvas(memoire_.paintDevice());
    clipEnPixelsAppareil(canvas, region, devicePixelRatio());
    peinture_(canvas, region);
  }
  memoire_.endPaint();
  memoire_.flush(region);
}

}  // namespace quillax
