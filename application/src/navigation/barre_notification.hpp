#pragma once

#include <QTimer>
#include <QWidget>
#include <chrono>

namespace quillax {

// The floating notification: the message in an inverted box with corners of radius 6,
// hidden again after its duration.
class BarreNotification : public QWidget {
 public:
  explicit BarreNotification(QWidget* parent = nullptr);

  void montrer(const QString& message, std::chrono::milliseconds duree);
  void effacer();
  QString texte() const { return texte_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;

 protected:
  void paintEvent(QPaintEvent* evenement) override;

 private:
  QRect zoneTexte(const QRect& cadre) const;

  QString texte_;
  QTimer minuteur_;
};

}  // namespace quillax
