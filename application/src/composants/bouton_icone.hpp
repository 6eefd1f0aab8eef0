#pragma once

#include <QToolButton>

#include "composants/icones.hpp"

namespace quillax {

// A flat icon button with a tooltip: no frame, a faint background under the pointer. Its
// icon is drawn in the button's text colour and follows the theme.
class BoutonIcone : public QToolButton {
  Q_OBJECT

 public:
  BoutonIcone(FabriqueIcone icone, const QString& infobulle, QWidget* parent = nullptr);

  // Draws another icon, for a button whose meaning changes (pinned or not).
  void definirIcone(FabriqueIcone icone);

 protected:
  void changeEvent(QEvent* evenement) override;

 private:
  void redessinerIcone();

  FabriqueIcone icone_;
};

}  // namespace quillax
