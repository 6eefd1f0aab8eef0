#pragma once

#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>

#include "ecrans/contexte.hpp"
#include "noyau/tache.hpp"

namespace quillax {

class BlocMessage;

// Walks the user through allowing screen capture: request, check (which restarts the
// engine, since the system applies a new permission to new processes only), system
// settings, or going on without capture through the continuation.
class EcranAutorisation : public QWidget {
  Q_OBJECT

 public:
  EcranAutorisation(std::function<void()> continuation, Contexte contexte,
                    QWidget* parent = nullptr);

  bool occupe() const { return occupe_; }
  bool demandee() const { return demandee_; }
  const std::optional<QString>& message() const { return message_; }

 private:
  Tache<void> _demander();
  Tache<void> _verifier();
  Tache<void> _ouvrirReglagesSysteme();
  QWidget* _etape(const QString& numero, const QString& texte);
  void redessiner();

  std::function<void()> continuation_;
  Contexte contexte_;
  bool occupe_ = false;
  bool demandee_ = false;
  std::optional<QString> message_;

  BlocMessage* blocMessage_;
  QPushButton* demander_;
  QPushButton* verifier_;
  QPushButton* reglages_;
  QPushButton* continuer_;
};

}  // namespace quillax
