#pragma once

#include <QString>
#include <QWidget>

#include "moteur/modeles.hpp"

class QLabel;
class QPushButton;
class QTextEdit;

namespace quillax {

// The recognised text of a capture, on a sheet risen from the bottom of `parent` over a dim
// backdrop. The sheet starts at 55 % of the height and its handle drags it higher or lower;
// a click on the backdrop or Escape closes it.
class FeuilleOcr : public QWidget {
  Q_OBJECT

 public:
  // The text shown in the monospace face; when empty, the message or the no-text line instead.
  // The warning, when there is one, stands under it in a muted style.
  FeuilleOcr(QWidget* parent, const ResultatOcr& resultat);

  // "Copier le texte", absent when there is no text.
  QPushButton* boutonCopier() const { return copier_; }
  QTextEdit* contenu() const { return contenu_; }
  // Absent when the recognition warned of nothing.
  QLabel* avertissement() const { return avertissement_; }
  int hauteurFeuille() const { return hauteur_; }

 signals:
  // "Copier le texte" was pressed; the sheet is closing.
  void texteCopie();

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;
  void mousePressEvent(QMouseEvent* evenement) override;
  void keyPressEvent(QKeyEvent* evenement) override;
  void paintEvent(QPaintEvent* evenement) override;

 private:
  void _placer();

  QWidget* feuille_;
  QWidget* poignee_;
  QPushButton* copier_ = nullptr;
  QTextEdit* contenu_;
  QLabel* avertissement_ = nullptr;
  int hauteur_ = 0;
  int departGlisse_ = -1;
};

}  // namespace quillax
