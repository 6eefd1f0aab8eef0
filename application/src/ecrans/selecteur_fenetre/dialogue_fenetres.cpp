/*
 * Shows the engine's windows as a grid of tiles and records which one the user takes. _charger
 * fills fenetres_ or erreur_, and redessiner picks one of four stacked pages from those fields.
 * Previews are requested when the grid reports a tile in view, kept by window id in apercus_, and
 * watched by _guetterRefus, which turns a 403 into a banner. Answers can arrive after a refresh or
 * after the dialog is gone, so the coroutines check a QPointer, and those that store results also
 * compare generation_.
 */
#include "ecrans/selecteur_fenetre/dialogue_fenetres.hpp"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

#include "apparence/theme.hpp"
#include "composants/barre_titre.hpp"
#include "composants/bloc_message.hpp"
#include "composants/bouton_icone.hpp"
#include "composants/boutons.hpp"
#include "composants/grille_tuiles.hpp"
#include "composants/indicateur_progression.hpp"
#include "ecrans/selecteur_fenetre/carte_fenetre.hpp"
#include "navigation/navigateur.hpp"
#include "plateforme/raccourcis_affiches.hpp"
#include "plateforme/reglages_systeme.hpp"

namespace quillax {

namespace {

constexpr int LARGEUR_CONTENU = 780;
constexpr int HAUTEUR_CONTENU = 520;
constexpr int MARGE = 16;
constexpr int LARGEUR_LISERE = 3;

// A faintly tinted block with a red stripe along its left edge.
class Bandeau : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter peintre(this);
    peintre.fillRect(rect(), attenuee(palette().color(QPalette::WindowText), 0.05));
    peintre.fillRect(QRect(0, 0, LARGEUR_LISERE, height()), ROUGE_ERREUR);
  }
};

}  // namespace

DialogueFenetres::DialogueFenetres(ApiQuillax& api, QWidget* parent)
    : QDialog(parent),
      api_(api),
      contenu_(new QVBoxLayout),
      pages_(new QStackedWidget),
      texteErreur_(texteCentre()),
      progression_(new IndicateurProgression),
      texteVide_(texteCentre(QStringLiteral("Aucune fenêtre visible détectée."))),
      grille_(new GrilleTuiles(250, 204, 10)) {
  setWindowTitle(QStringLiteral("Capturer une fenêtre"));
  // The order of these four calls fixes the page numbers redessiner uses: 0 for the error, 1 for
  // progress, 2 for the empty list, 3 for the grid.
  pages_->addWidget(pageCentree(texteErreur_));
  pages_->addWidget(pageCentree(progression_));
  pages_->addWidget(pageCentree(_pageVide()));
  pages_->addWidget(grille_);

  auto* barre = new BarreTitre(QStringLiteral("Capturer une fenêtre"));
  auto* actualiser = new BoutonIcone(iconeActualiser, QStringLiteral("Actualiser la liste"));
  barre->ajouterAction(actualiser);
  auto* annuler = bouton(Variante::contour, QStringLiteral("Annuler"));
  auto* actions = new QHBoxLayout;
  // Only X11 gives the windows' places on the desktop's picture.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    auto* cliquer = bouton(Variante::contour, TEXTE_CLIQUER_FENETRE);
    connect(cliquer, &QAbstractButton::clicked, this, [this] {
      // choix_ stays empty on this path; the flag is what tells this acceptance from one without
      // any choice.
      surLeBureau_ = true;
      accept();
    });
    actions->addWidget(cliquer);
  }
  actions->addStretch(1);
  actions->addWidget(annuler);

  contenu_->setContentsMargins(MARGE, 0, MARGE, 0);
  contenu_->setSpacing(12);
  contenu_->addWidget(pages_, 1);
  auto* pile = new QVBoxLayout(this);
  pile->setContentsMargins(0, 0, 0, MARGE);
  pile->setSpacing(8);
  pile->addWidget(barre);
  pile->addLayout(contenu_, 1);
  pile->addLayout(actions);
  actions->setContentsMargins(MARGE, 0, MARGE, 0);

  resize(LARGEUR_CONTENU + 2 * MARGE, HAUTEUR_CONTENU + barre->height() + annuler->sizeHint().height() + 2 * MARGE);
  connect(actualiser, &QToolButton::clicked, this, &DialogueFenetres::_actualiser);
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  connect(grille_, &GrilleTuiles::tuileEnVue, this, [this](QWidget* tuile) {
    // The cast holds because remplirGrille adds nothing but CarteFenetre tiles; adding another
    // kind of tile there would break it.
    auto* carte = static_cast<CarteFenetre*>(tuile);
    carte->definirApercu(_apercu(carte->fenetre().id));
  });
  // With neither list nor error yet, this shows the progress page. It comes before _charger so
  // that it cannot follow, and repeat, the drawing of a result.
  redessiner();
  _charger();
}

namespace {

// The application's own windows, this picker among it, are not offered: a capture of them is
// never what the user came for. Only where the engine's window ids are the system's own.
void retirerNosFenetres(std::vector<Fenetre>& fenetres) {
  const QString plateforme = QGuiApplication::platformName();
  if (plateforme != QLatin1String("xcb") && plateforme != QLatin1String("windows")) return;
  QSet<std::int64_t> notres;
  // QWindow::winId() creates the native window when there is none, so handle() is tested first to
  // avoid creating windows just to compare ids.
  for (const QWindow* fenetre : QGuiApplication::topLevelWindows())
    if (fenetre->handle()) notres.insert(static_cast<std::int64_t>(fenetre->winId()));
  std::erase_if(fenetres, [&](const Fenetre& fenetre) { return notres.contains(fenetre.id); });
}

}  // namespace

Tache<void> DialogueFenetres::_charger() {
  QPointer<DialogueFenetres> garde(this);
  // Taken before the wait, to recognise a stale answer: a listing started at generation 0 that
  // ends after a refresh finds generation_ at 1 and is dropped. garde is tested first because
  // generation_ is itself a member of the dialog.
  const int generation = generation_;
  std::optional<std::vector<Fenetre>> liste;
  std::optional<QString> erreur;
  try {
    liste = co_await api_.fenetres();
  } catch (...) {
    erreur = texteErreur(std::current_exception());
  }
  if (!garde || garde->generation_ != generation) co_return;
  // Filtering comes before storing, so a list that held only our own windows becomes empty and
  // leads to the empty page.
  if (liste) retirerNosFenetres(*liste);
  fenetres_ = std::move(liste);
  erreur_ = std::move(erreur);
  redessiner();
}

void DialogueFenetres::_actualiser() {
  // Raising the number first makes pending listings and refusal watchers stale. The fields are
  // then cleared so that redessiner returns to the progress page, and apercus_ is emptied so that
  // previews are requested anew.
  ++generation_;
  fenetres_.reset();
  refus_.reset();
  erreur_.reset();
  apercus_.clear();
  // redessiner fills the grid only when it has no tiles, so without this the old cards would stay
  // after the new list arrives.
  grille_->vider();
  redessiner();
  _charger();
}

// Off Wayland the bare text is returned and boutonBureau_ stays null.
QWidget* DialogueFenetres::_pageVide() {
  if (bureauCourant() != Bureau::Wayland) return texteVide_;
  auto* page = new QWidget;
  auto* pile = new QVBoxLayout(page);
  pile->setContentsMargins(0, 0, 0, 0);
  pile->setSpacing(14);
  pile->addWidget(texteVide_);
  boutonBureau_ = bouton(Variante::plein, QStringLiteral("Choisir dans le bureau…"));
  pile->addWidget(boutonBureau_, 0, Qt::AlignHCenter);
  connect(boutonBureau_, &QPushButton::clicked, this, [this] {
    // Only the id carries meaning here; the other fields keep their defaults, so code receiving
    // this choice must look at the id first.
    choix_ = Fenetre{};
    choix_->id = ID_FENETRE_CHOISIE_DANS_LE_BUREAU;
    accept();
  });
  return page;
}

Tache<QByteArray> DialogueFenetres::_apercu(std::int64_t id) {
  // A known id gets the stored task back, so a window is requested once per listing. The same task
  // serves the card and _guetterRefus, which avoids a second request just to learn of a refusal.
  if (auto trouve = apercus_.find(id); trouve != apercus_.end()) return trouve->second;
  Tache<QByteArray> demande = api_.apercuFenetre(id);
  apercus_.emplace(id, demande);
  _guetterRefus(demande);
  return demande;
}

Tache<void> DialogueFenetres::_guetterRefus(Tache<QByteArray> apercu) {
  QPointer<DialogueFenetres> garde(this);
  const int generation = generation_;
  std::optional<QString> refus;
  try {
    co_await apercu;
  } catch (const ApiException& echec) {
    if (echec.statut == 403) refus = echec.erreur;
  } catch (...) {
    // The card shows any other failure; only a refusal for lack of permission has a banner.
  }
  // The first refusal wins: if ten previews are refused, one banner appears and the other nine
  // answers stop here.
  if (!refus || !garde || garde->generation_ != generation || garde->refus_) co_return;
  refus_ = refus;
  redessiner();
}

QWidget* DialogueFenetres::_bandeauRefus(const QString& texte) {
  auto* bandeau = new Bandeau;
  auto* message = new QLabel(texte);
  message->setWordWrap(true);
  message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* reglages = bouton(Variante::contour, QStringLiteral("Ouvrir les Réglages Système"));
  connect(reglages, &QPushButton::clicked, this, [this] { _ouvrirReglages(); });
  auto* rangee = new QHBoxLayout(bandeau);
  // The left margin is 3 + 12 = 15 pixels, which keeps the text clear of the painted stripe.
  rangee->setContentsMargins(LARGEUR_LISERE + 12, 10, 12, 10);
  rangee->setSpacing(12);
  rangee->addWidget(message, 1);
  rangee->addWidget(reglages, 0, Qt::AlignVCenter);
  return bandeau;
}

Tache<void> DialogueFenetres::_ouvrirReglages() {
  QPointer<DialogueFenetres> garde(this);
  try {
    co_await ouvrirReglagesEcranSysteme();
  } catch (...) {
    // The dialog may have closed during the wait. The message goes through the navigator found
    // from the dialog's parent, and is dropped if there is none.
    if (!garde) co_return;
    if (Navigateur* navigateur = Navigateur::de(garde->parentWidget()))
      navigateur->informer(QStringLiteral("Réglages Système inaccessibles: ") + texteErreur(std::current_exception()));
  }
}

// Can be called after any state change: the banner is created or removed only when it disagrees
// with refus_, and the page is worked out afresh.
void DialogueFenetres::redessiner() {
  if (refus_ && !bandeau_) {
    bandeau_ = _bandeauRefus(*refus_);
    contenu_->insertWidget(0, bandeau_);
    bandeau_->show();
  } else if (!refus_ && bandeau_) {
    // Deleting the widget also takes it out of contenu_; the null pointer lets a later refusal
    // build a new banner.
    delete bandeau_;
    bandeau_ = nullptr;
  }
  texteErreur_->setText(erreur_.value_or(QString()));
  // The error is tested before the missing list because a failed listing leaves fenetres_ empty
  // too; the other order would show the progress ring for ever.
  if (erreur_) {
    pages_->setCurrentIndex(0);
  } else if (!fenetres_) {
    pages_->setCurrentIndex(1);
  } else if (fenetres_->empty()) {
    pages_->setCurrentIndex(2);
  } else {
    // A refusal also brings control here while the grid is already filled; without this test each
    // window would get a second card.
    if (grille_->tuiles().isEmpty()) remplirGrille();
    pages_->setCurrentIndex(3);
  }
}

void DialogueFenetres::remplirGrille() {
  for (const Fenetre& fenetre : *fenetres_) {
    // The window is captured by value because _actualiser can reset fenetres_, which would leave a
    // reference dangling. fenetres_ must hold a list when this method runs.
    grille_->ajouter(new CarteFenetre(fenetre, [this, fenetre] {
      choix_ = fenetre;
      accept();
    }));
  }
}

}  // namespace quillax
