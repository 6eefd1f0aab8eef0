#pragma once

#include <QWidget>

#include "ecrans/galerie/carte_capture.hpp"

namespace quillax {

class BoutonIcone;

// The four white buttons on a dark strip that a card shows under the pointer: copy, export,
// pin or unpin, delete. Each calls the engine for the card's capture and reports through the
// card's screen.
class ActionsSurvol : public QWidget {
  Q_OBJECT

 public:
  ActionsSurvol(ApiQuillax& api, ActionsCarte actions, QWidget* parent = nullptr);

  void definirCapture(const Capture& capture);

  BoutonIcone* boutonCopier() const { return copier_; }
  BoutonIcone* boutonExporter() const { return exporter_; }
  BoutonIcone* boutonEpingler() const { return epingler_; }
  BoutonIcone* boutonSupprimer() const { return supprimer_; }

 protected:
  void paintEvent(QPaintEvent* evenement) override;

 private:
  Tache<void> _copier();
  Tache<void> _exporter();
  Tache<void> _epingler();
  Tache<void> _supprimer();

  ApiQuillax& api_;
  ActionsCarte actions_;
  Capture capture_;
  BoutonIcone* copier_;
  BoutonIcone* exporter_;
  BoutonIcone* epingler_;
  BoutonIcone* supprimer_;
};

}  // namespace quillax
