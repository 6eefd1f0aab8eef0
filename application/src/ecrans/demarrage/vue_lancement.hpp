#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "ecrans/contexte.hpp"

namespace quillax {

class IndicateurProgression;

// The startup screen's own column: the name, its accent bar and motto, then either the
// progress of the start or why it failed, with "Réessayer" and the diagnostic button.
class VueLancement : public QWidget {
  Q_OBJECT

 public:
  explicit VueLancement(Contexte contexte, QWidget* parent = nullptr);

  // `precision`, when not empty, says under the progress what the start is waiting for.
  void montrerProgression(const QString& precision = {});
  // `detail` is the supervisor's text (nothing when absent); the hint depends on whether
  // the engine ships inside the application.
  void montrerErreur(const QString& detail, bool moteurEmbarque);

 signals:
  void reessayer();

 private:
  QWidget* progression_;
  QWidget* erreur_;
  IndicateurProgression* indicateur_;
  QLabel* precision_;
  QLabel* detail_;
  QLabel* conseil_;
};

}  // namespace quillax
