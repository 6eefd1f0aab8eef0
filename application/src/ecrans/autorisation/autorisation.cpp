/*
 * Shows the steps for allowing screen capture and runs the request and the check behind its
 * buttons. Three fields hold the state: busy, already asked, and a message; redessiner turns them
 * into what the widgets show. The request and the check are coroutines with the same course: mark
 * busy, clear the message, redraw, await, then either call the continuation or set a message, and
 * redraw again. The screen can be destroyed during a wait, so both test a guard before touching it
 * again.
 */
#include "ecrans/autorisation/autorisation.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "apparence/theme.hpp"
#include "composants/barre_accent.hpp"
#include "composants/bloc_message.hpp"
#include "composants/boutons.hpp"
#include "composants/disposition_flux.hpp"
#include "plateforme/reglages_systeme.hpp"

namespace quillax {

namespace {

constexpr int LARGEUR_COLONNE = 620;

const QString TEXTE_DEMANDE_OUVERTE =
    QStringLiteral("Activez Quillax dans le panneau qui vient de s'ouvrir, puis revenez cliquer « J'ai autorisé ».");
const QString TEXTE_PAS_ENCORE = QStringLiteral(
    "L'autorisation n'est pas encore active. Après une mise à jour d'Quillax, macOS garde souvent une case cochée "
    "qui ne vaut plus rien: dans Réglages Système > Confidentialité et sécurité > Enregistrement de l'écran, "
    "retirez Quillax de la liste avec le bouton « − », quittez complètement Quillax (barre de menus > Quitter), "
    "relancez-la, puis cliquez « Demander l'autorisation ».");

QLabel* texteColonne(const QString& texte) {
  auto* label = new QLabel(texte);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// The buttons are made without a parent; the layouts below hand them to the screen's widgets. The
// check button starts with no text, since its wording depends on the state: the call to redessiner
// at the end fills it in.
EcranAutorisation::EcranAutorisation(std::function<void()> continuation, Contexte contexte, QWidget* parent)
    : QWidget(parent),
      continuation_(std::move(continuation)),
      contexte_(contexte),
      blocMessage_(new BlocMessage),
      demander_(bouton(Variante::plein, QStringLiteral("Demander l'autorisation"))),
      verifier_(bouton(Variante::contour, QString())),
      reglages_(bouton(Variante::contour, QStringLiteral("Ouvrir les Réglages Système"))),
      continuer_(bouton(Variante::texte, QStringLiteral("Continuer sans capturer (import et annotation restent possibles)"))) {
  auto* colonne = new QWidget;
  // A fixed width lets the wrapped texts and the button row take the height they need.
  colonne->setFixedWidth(LARGEUR_COLONNE);
  auto* pile = new QVBoxLayout(colonne);
  pile->setContentsMargins(24, 24, 24, 24);
  pile->setSpacing(0);

  auto* titre = new QLabel(QStringLiteral("Autoriser la capture d'écran"));
  titre->setFont(policeTitre(30, QFont::Bold));
  pile->addWidget(titre);
  pile->addSpacing(10);
  pile->addWidget(new BarreAccent(56, 4));
  pile->addSpacing(20);
  pile->addWidget(texteColonne(QStringLiteral(
      "macOS protège votre écran: chaque application doit être autorisée une seule fois avant de pouvoir le "
      "capturer. Rien ne quitte votre machine, Quillax travaille entièrement en local.")));
  pile->addSpacing(18);
  pile->addWidget(_etape(QStringLiteral("1."), QStringLiteral("Cliquez « Demander l'autorisation »: macOS ouvre ses "
                                                              "réglages sur le bon panneau.")));
  pile->addSpacing(10);
  pile->addWidget(_etape(QStringLiteral("2."), QStringLiteral("Activez Quillax dans la liste Enregistrement de "
                                                              "l'écran (et audio du système).")));
  pile->addSpacing(10);
  pile->addWidget(_etape(QStringLiteral("3."),
                         QStringLiteral("Revenez ici puis cliquez « J'ai autorisé »: la galerie s'ouvre.")));
  pile->addSpacing(20);
  pile->addWidget(blocMessage_);
  pile->addSpacing(16);

  auto* rangee = new QWidget;
  auto* flux = new DispositionFlux(10, rangee);
  flux->addWidget(demander_);
  flux->addWidget(verifier_);
  flux->addWidget(reglages_);
  pile->addWidget(rangee);
  pile->addSpacing(12);
  pile->addWidget(continuer_, 0, Qt::AlignLeft);

  // Stretches on both sides, here and in the vertical layout below, keep the fixed-width column in
  // the middle of the screen.
  auto* milieu = new QHBoxLayout;
  milieu->addStretch(1);
  milieu->addWidget(colonne);
  milieu->addStretch(1);
  auto* centre = new QVBoxLayout(this);
  centre->addStretch(1);
  centre->addLayout(milieu);
  centre->addStretch(1);

  connect(demander_, &QPushButton::clicked, this, [this] { _demander(); });
  connect(verifier_, &QPushButton::clicked, this, [this] { _verifier(); });
  connect(reglages_, &QPushButton::clicked, this, [this] { _ouvrirReglagesSysteme(); });
  connect(continuer_, &QPushButton::clicked, this, [this] { continuation_(); });
  redessiner();
}

// One numbered step. The number has a fixed width, so the texts of the steps start at the same
// place.
QWidget* EcranAutorisation::_etape(const QString& numero, const QString& texte) {
  auto* ligne = new QWidget;
  auto* rangee = new QHBoxLayout(ligne);
  rangee->setContentsMargins(0, 0, 0, 0);
  rangee->setSpacing(8);
  auto* chiffre = new QLabel(numero);
  chiffre->setFont(policeMono(14, QFont::Bold));
  chiffre->setForegroundRole(QPalette::Highlight);
  chiffre->setFixedWidth(28);
  chiffre->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  rangee->addWidget(chiffre, 0, Qt::AlignTop);
  rangee->addWidget(texteColonne(texte), 1);
  return ligne;
}

// Brings the widgets in line with the state, and must be called after each change to it. Once a
// request has been made, the check becomes the suggested next step: its button changes wording and
// takes the tonal variant. While busy, the four buttons are disabled, which keeps a request and a
// check from overlapping.
void EcranAutorisation::redessiner() {
  blocMessage_->setVisible(message_.has_value());
  blocMessage_->setText(message_.value_or(QString()));
  verifier_->setText(demandee_ ? QStringLiteral("J'ai autorisé, vérifier") : QStringLiteral("J'ai déjà autorisé, vérifier"));
  definirVariante(verifier_, demandee_ ? Variante::tonal : Variante::contour);
  for (QPushButton* b : {demander_, verifier_, reglages_, continuer_}) b->setEnabled(!occupe_);
}

// Asks the system for the permission. If it is granted, the screen goes straight on; if not, the
// system settings open and the message tells the user what to do there. An error in either call
// ends in a message, and the request then does not count as made.
Tache<void> EcranAutorisation::_demander() {
  // Becomes null if the screen is deleted during one of the waits.
  QPointer<EcranAutorisation> garde(this);
  occupe_ = true;
  message_.reset();
  redessiner();
  bool accordee = false;
  try {
    accordee = co_await contexte_.api.demanderAutorisationEcran() == true;
    if (!accordee) {
      co_await ouvrirReglagesEcranSysteme();
      if (garde) {
        demandee_ = true;
        message_ = TEXTE_DEMANDE_OUVERTE;
      }
    }
  } catch (...) {
    if (garde) message_ = QStringLiteral("Demande impossible: ") + texteErreur(std::current_exception());
  }
  // The continuation may delete this screen, so the guard is tested again before the busy state is
  // lifted.
  if (accordee && garde) continuation_();
  if (!garde) co_return;
  occupe_ = false;
  redessiner();
}

// Restarts the engine, then asks the new process whether capture is allowed.
Tache<void> EcranAutorisation::_verifier() {
  QPointer<EcranAutorisation> garde(this);
  occupe_ = true;
  message_.reset();
  redessiner();
  // Starts as a refusal, so an engine that does not come back leads to the "not yet" message
  // instead of opening the way.
  std::optional<bool> etat = false;
  bool echec = false;
  try {
    const bool tourne = co_await contexte_.backend.redemarrer();
    if (tourne && garde) etat = co_await contexte_.api.autorisationEcran();
  } catch (...) {
    echec = true;
    if (garde) message_ = QStringLiteral("Vérification impossible: ") + texteErreur(std::current_exception());
  }
  if (!garde) co_return;
  // Only a definite false holds the user back. True goes on, and so does an empty answer, because
  // an empty optional differs from false. After an exception neither branch runs and the message
  // set in the handler stays.
  if (!echec && etat != false) continuation_();
  else if (!echec) message_ = TEXTE_PAS_ENCORE;
  if (!garde) co_return;
  occupe_ = false;
  redessiner();
}

// Leaves the state alone: the buttons stay enabled and no message is set.
Tache<void> EcranAutorisation::_ouvrirReglagesSysteme() { return ouvrirReglagesEcranSysteme(); }

}  // namespace quillax
