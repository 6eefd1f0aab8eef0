#pragma once

#include <QImage>
#include <QWidget>

#include "api.hpp"
#include "modeles.hpp"
#include "tache.hpp"

namespace quillax {

// The screen a new or chosen capture opens in: for now its picture, fitted to the screen,
// under a bar that leaves it.
class EcranEditeur : public QWidget {
  Q_OBJECT

 public:
  EcranEditeur(Capture capture, ApiQuillax& api, QWidget* parent = nullptr);

  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* evenement) override;

 private:
  Tache<void> _charger();

  Capture capture_;
  ApiQuillax& api_;
  QImage image_;
  QWidget* zone_;
};

}  // namespace quillax
