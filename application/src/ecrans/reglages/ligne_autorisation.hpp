#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <optional>

namespace quillax {

class TexteLimite;

// The compact permission row of the settings: what the permission is, the system settings,
// and a check that its owner runs.
class LigneAutorisationEcran : public QWidget {
  Q_OBJECT

 public:
  LigneAutorisationEcran(std::optional<bool> etat, bool verification, QWidget* parent = nullptr);

  void definir(std::optional<bool> etat, bool verification);
  QString texteEtat() const;

 signals:
  void verifier();

 private:
  TexteLimite* etat_;
  QPushButton* reglages_;
  QPushButton* verifier_;
};

}  // namespace quillax
