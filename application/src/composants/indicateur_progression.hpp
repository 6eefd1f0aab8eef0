#pragma once

#include <QTimer>
#include <QWidget>

namespace quillax {

// A small circular progress indicator of unknown length, in the primary colour. It turns
// only while shown.
class IndicateurProgression : public QWidget {
 public:
  explicit IndicateurProgression(int diametre = 24, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void showEvent(QShowEvent* evenement) override;
  void hideEvent(QHideEvent* evenement) override;

 private:
  QTimer minuteur_;
  int angle_ = 0;
};

}  // namespace quillax
