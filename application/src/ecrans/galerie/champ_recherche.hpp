#pragma once

#include <QLineEdit>

class QAction;

namespace quillax {

// The gallery's search field: a magnifier before the text and, while there is text, a
// button after it that empties the field. Every edit by the user, and the emptying, hand
// the new text on.
class ChampRecherche : public QLineEdit {
  Q_OBJECT

 public:
  static constexpr int LARGEUR = 240;

  explicit ChampRecherche(QWidget* parent = nullptr);

  QAction* actionEffacer() const { return effacer_; }

 signals:
  void recherche(const QString& texte);

 protected:
  void changeEvent(QEvent* evenement) override;

 private:
  void redessinerIcones();

  QAction* loupe_;
  QAction* effacer_;
};

}  // namespace quillax
