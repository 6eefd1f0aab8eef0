#pragma once

#include <QByteArray>
#include <QWidget>

namespace quillax {

// The full-screen surface on which the user draws the area of an area capture, over the still
// picture of the display. It closes on the page stack with the rectangle (QRectF from its
// left, top to its right, bottom edge, in picture pixels) or with nothing on Escape.
class EcranSelecteurZone : public QWidget {
  Q_OBJECT

 public:
  // `selectionAuto`: the self-test picks its fixed rectangle by itself.
  explicit EcranSelecteurZone(QByteArray image, bool selectionAuto = false, QWidget* parent = nullptr);
};

}  // namespace quillax
