/*
 * Asks a local model a question about one item, named by its id, and shows the answer or a
 * readable error in the same dialog. Three members hold the state: a running flag, an answer and
 * an error. _analyser changes them before and after waiting for the engine, and calls _suivre each
 * time to bring the widgets in line with them.
 */
#include "ecrans/editeur/dialogue_analyse.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "apparence/theme.hpp"
#include "composants/bloc_message.hpp"
#include "composants/boutons.hpp"
#include "composants/indicateur_progression.hpp"
#include "ecrans/editeur/dialogues_editeur.hpp"
#include "moteur/api.hpp"
#include "moteur/erreurs.hpp"
#include "moteur/modeles.hpp"

namespace quillax {

namespace {

// Where the model server answers: its address and model are the settings to check.
const QString CONSEIL_REGLAGES = QStringLiteral(
    "Vérifiez Ollama et le modèle multimodal choisi dans les réglages (IA locale), puis relancez l'analyse.");
const QString REPONSE_VIDE = QStringLiteral(
    "Le modèle n'a rien répondu. Reformulez la question ou choisissez un autre modèle dans les réglages, puis "
    "relancez l'analyse.");

}  // namespace

// A non-empty answer wins, whatever else the result holds. With an empty "reponse", a "message" of
// "X" gives "X" alone when "disponible" is not true, and "X" followed by the settings advice on a
// second line when it is.
std::optional<QString> erreurAnalyse(const Json& resultat) {
  if (!texteOuAbsent(resultat, "reponse").value_or(QString()).isEmpty()) return std::nullopt;
  const QString message = texteOuAbsent(resultat, "message").value_or(QString());
  if (message.isEmpty()) return REPONSE_VIDE;
  // Out of reach, the engine's sentence already says how to install it and fetch the model.
  if (!vraiSeulement(resultat, "disponible")) return message;
  return message + '\n' + CONSEIL_REGLAGES;
}

// Widgets are created without a parent; the layouts and the stack adopt them as they are added, so
// the dialog ends up owning them.
_DialogueAnalyse::_DialogueAnalyse(std::int64_t id, ApiQuillax& api, QWidget* parent)
    : QDialog(parent),
      id_(id),
      api_(api),
      _question(new QLineEdit),
      zone_(new QStackedWidget),
      texteReponse_(new QTextEdit),
      texteErreur_(new BlocMessage),
      copier_(bouton(Variante::texte, QStringLiteral("Copier la réponse"))),
      analyser_(bouton(Variante::plein, QStringLiteral("Analyser"))) {
  const QString titre = QStringLiteral("Analyse par IA locale (Ollama)");
  setWindowTitle(titre);
  auto* pile = new QVBoxLayout(this);
  pile->setContentsMargins(24, 20, 24, 18);
  pile->setSpacing(0);
  auto* entete = new QLabel(titre);
  entete->setFont(policeTitre(20, QFont::DemiBold));
  pile->addWidget(entete);
  pile->addSpacing(16);

  auto* contenu = new QWidget;
  contenu->setFixedWidth(520);
  auto* colonne = new QVBoxLayout(contenu);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(0);
  auto* libelle = new QLabel(QStringLiteral("Question (vide: description générale)"));
  libelle->setBuddy(_question);
  colonne->addWidget(libelle);
  colonne->addSpacing(4);
  _question->setPlaceholderText(QStringLiteral("Que montre cette capture ?"));
  colonne->addWidget(_question);
  colonne->addSpacing(14);

  auto* attente = new QWidget;
  auto* centre = new QHBoxLayout(attente);
  centre->setContentsMargins(18, 18, 18, 18);
  centre->addWidget(new IndicateurProgression, 0, Qt::AlignCenter);
  texteReponse_->setFont(policeInterface(13));
  texteReponse_->setReadOnly(true);
  texteReponse_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  texteReponse_->setMaximumHeight(320);
  // The order of these four additions fixes the page numbers _suivre uses: 0 blank, 1 waiting, 2
  // answer, 3 error.
  zone_->addWidget(new QWidget);
  zone_->addWidget(attente);
  zone_->addWidget(texteReponse_);
  texteErreur_->setFont(policeInterface(13));
  zone_->addWidget(texteErreur_);
  colonne->addWidget(zone_);
  pile->addWidget(contenu);
  pile->addSpacing(16);

  auto* fermer = bouton(Variante::texte, QStringLiteral("Fermer"));
  auto* rangee = new QHBoxLayout;
  rangee->setSpacing(8);
  rangee->addStretch(1);
  for (QPushButton* b : {copier_, fermer, analyser_}) {
    // In a QDialog, Enter also clicks an auto-default button. Without this, Enter in the question
    // field would press one of these as well as emit returnPressed.
    b->setAutoDefault(false);
    rangee->addWidget(b);
  }
  pile->addLayout(rangee);

  connect(_question, &QLineEdit::returnPressed, this, [this] { _analyser(); });
  connect(analyser_, &QPushButton::clicked, this, [this] { _analyser(); });
  connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
  connect(copier_, &QPushButton::clicked, this, [this] {
    if (_reponse) QGuiApplication::clipboard()->setText(*_reponse);
  });
  _suivre();
}

// Must run after every change to the running flag, the answer or the error. The running flag takes
// precedence, then the answer, then the error; with none set, the blank page shows.
void _DialogueAnalyse::_suivre() {
  analyser_->setEnabled(!_analyseEnCours);
  copier_->setVisible(_reponse && !_reponse->isEmpty());
  if (_analyseEnCours) {
    zone_->setCurrentIndex(1);
  } else if (_reponse) {
    texteReponse_->setPlainText(*_reponse);
    definirInterligne(texteReponse_, 150);
    zone_->setCurrentIndex(2);
  } else if (erreur_) {
    texteErreur_->setText(*erreur_);
    zone_->setCurrentIndex(3);
  } else {
    zone_->setCurrentIndex(0);
  }
  // The empty page has no size of its own (-1): the zone then takes no room.
  int hauteur = std::max(0, zone_->currentWidget()->sizeHint().height());
  // The text is laid out at the column's 520 pixels before it is measured, since its height
  // depends on the wrapping. A document 200 high gives 208; one 400 high is capped at 320 and
  // scrolls.
  if (zone_->currentIndex() == 2) {
    texteReponse_->document()->setTextWidth(520);
    hauteur = std::min(320, int(texteReponse_->document()->size().height()) + 8);
  } else if (zone_->currentIndex() == 3) {
    hauteur = texteErreur_->heightForWidth(520);
  }
  // A stacked widget's own size hint covers its largest page, so the height is fixed to the
  // current one before the dialog is resized around it.
  zone_->setFixedHeight(hauteur);
  adjustSize();
}

Tache<void> _DialogueAnalyse::_analyser() {
  // The dialog may be destroyed while the engine works. Results therefore go into locals, and no
  // member is touched after the wait until this pointer has been checked.
  QPointer<_DialogueAnalyse> garde(this);
  ApiQuillax& api = api_;
  const std::int64_t id = id_;
  const QString question = _question->text();
  _analyseEnCours = true;
  _reponse.reset();
  erreur_.reset();
  _suivre();
  std::optional<QString> reponse;
  std::optional<QString> erreur;
  try {
    Tache<Json> envoi = api.analyser(id, question);
    const Json resultat = co_await envoi;
    erreur = erreurAnalyse(resultat);
    // The answer is read only when there is no error, so at most one of the two is set.
    if (!erreur) reponse = texteOuAbsent(resultat, "reponse");
  } catch (...) {
    erreur = QStringLiteral("Erreur: ") + texteErreur(std::current_exception());
  }
  if (!garde) co_return;
  _reponse = reponse;
  erreur_ = erreur;
  _analyseEnCours = false;
  _suivre();
}

}  // namespace quillax
