/*
 * Offers a button that asks the engine to forget a refused screenshot permission, then reports the
 * outcome through the navigator. Success, nothing to forget and failure each end in one message.
 */
#include "ecrans/reglages/ligne_refus_bureau.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "apparence/theme.hpp"
#include "composants/boutons.hpp"
#include "moteur/erreurs.hpp"
#include "navigation/navigateur.hpp"

namespace quillax {

// The helper is qualified because the member function bouton() would otherwise hide it.
LigneRefusBureau::LigneRefusBureau(ApiQuillax& api, QWidget* parent)
    : QWidget(parent), api_(api), bouton_(quillax::bouton(Variante::contour, QStringLiteral("Autoriser de nouveau"))) {
  auto* textes = new QVBoxLayout;
  textes->setSpacing(2);
  textes->addWidget(new QLabel(QStringLiteral("Captures refusées dans le bureau")));
  auto* note = new QLabel(QStringLiteral(
      "Le bureau retient votre réponse à sa question sur les captures d'écran. Si vous l'avez refusée, "
      "faites-la oublier: il vous la posera de nouveau."));
  note->setWordWrap(true);
  note->setFont(policeInterface(11));
  note->setForegroundRole(QPalette::PlaceholderText);
  textes->addWidget(note);

  auto* rangee = new QHBoxLayout(this);
  rangee->setContentsMargins(0, 0, 0, 0);
  rangee->setSpacing(12);
  rangee->addLayout(textes, 1);
  rangee->addWidget(bouton_);
  connect(bouton_, &QPushButton::clicked, this, [this] { oublier(); });
}

Tache<void> LigneRefusBureau::oublier() {
  QPointer<LigneRefusBureau> garde(this);
  // Disabled until the answer arrives, so that clicks cannot stack up requests.
  bouton_->setEnabled(false);
  QString message;
  try {
    message = co_await api_.oublierRefusCapture() ? MESSAGE_OUBLIE : MESSAGE_RIEN;
  } catch (...) {
    message = texteErreur(std::current_exception());
  }
  // The row may be destroyed during the wait; the button and the navigator are reached only after
  // this test.
  if (!garde) co_return;
  bouton_->setEnabled(true);
  if (Navigateur* navigateur = Navigateur::de(this)) navigateur->informer(message);
}

}  // namespace quillax
