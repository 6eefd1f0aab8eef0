#pragma once

#include <QWidget>
#include <optional>

#include "ecrans/contexte.hpp"
#include "moteur/superviseur.hpp"

class QLabel;
class QPushButton;

namespace quillax {

// The strip over the gallery's content while the supervisor restarts the engine, or once it
// has given up: what happened and, when it gave up, what to do. Hidden otherwise.
class BandeauMoteur : public QWidget {
  Q_OBJECT

 public:
  static inline const QString TITRE_RELANCE =
      QStringLiteral("Le moteur de capture redémarre… Les captures reprendront dans un instant.");
  static inline const QString TITRE_ABANDON = QStringLiteral("Le moteur de capture ne redémarre plus.");

  explicit BandeauMoteur(Contexte contexte, QWidget* parent = nullptr);

  // `detail` is the supervisor's text about the restart.
  void suivre(EtatRelance relance, const std::optional<QString>& detail);
  EtatRelance relance() const { return relance_; }

 signals:
  void reessayer();

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void changeEvent(QEvent* evenement) override;

 private:
  void peindreIcone();

  QLabel* icone_;
  QLabel* titre_;
  QLabel* detail_;
  QWidget* actions_;
  EtatRelance relance_ = EtatRelance::aucune;
};

}  // namespace quillax
