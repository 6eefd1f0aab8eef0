#pragma once

#include <QBackingStore>
#include <QPointer>
#include <QRegion>
#include <QWindow>
#include <functional>

class QWidget;

namespace quillax {

// The window the area selector draws on under X11, kept from one area capture to the next.
// The application window's own surface is made anew each time it goes full screen: on a 4K
// display the application and the X server then first touch 33 MB of fresh memory before the
// first frame. This one keeps its memory, mapped on both sides, and never gives it back for a
// smaller size (the window may show at its normal size for an instant on its way to full
// screen). It paints with the screen it is lent to and hands it the pointer and the keys.
class SurfaceZone : public QWindow {
 public:
  using Peinture = std::function<void(QPainter&, const QRegion&)>;

  // The process-wide surface, made on first use; null where the application window's own
  // surface serves (other platforms, tests off screen).
  static SurfaceZone* partagee();

  // Lent to `ecran` until taken back: the returned widget, a child of `ecran`, holds it.
  QWidget* preter(QWidget* ecran, Peinture peinture);
  // Hidden and taken out of the widget that held it, which may then go.
  void reprendre(QWidget* ecran);
  // Asks for `region` to be painted again.
  void repeindre(const QRegion& region);
  // Where the frames are painted, null before the first: the same from one capture to the next.
  const uchar* pixels();

 protected:
  bool event(QEvent* evenement) override;
  void exposeEvent(QExposeEvent* evenement) override;

 private:
  SurfaceZone();
  void _peindre();

  QBackingStore memoire_;
  QRegion aPeindre_;
  QPointer<QWidget> ecran_;
  Peinture peinture_;
};

}  // namespace quillax
