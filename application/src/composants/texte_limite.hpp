#pragma once

#include <QWidget>

namespace quillax {

// A text on at most a given number of lines, the last one cut with an ellipsis.
class TexteLimite : public QWidget {
 public:
  TexteLimite(int lignesMax, QWidget* parent = nullptr);

  void definirTexte(const QString& texte);
  QString texte() const { return texte_; }
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;

 protected:
  void paintEvent(QPaintEvent* evenement) override;

 private:
  int lignesMax_;
  QString texte_;
};

}  // namespace quillax
