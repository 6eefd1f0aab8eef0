/*
 * Runs the editing of one capture, from fetching its picture to sending back the flattened result.
 * Loading downloads the bytes, decodes them on a worker, then fills the model, the canvas and the
 * view before the editing page is shown. The model is the shared state: its change signal
 * refreshes the undo, redo and save buttons, and its revision tells a save which edits it covered.
 * Saving goes through _proteger, which lets one action run at a time. The coroutines can outlive
 * the widget, so they check a QPointer after a wait before using members again.
 */
#include "ecrans/editeur/ecran_editeur.hpp"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "annotations/apercu_flou.hpp"
#include "annotations/rendu.hpp"
#include "apparence/theme.hpp"
#include "composants/barre_titre.hpp"
#include "composants/bloc_message.hpp"
#include "composants/bouton_icone.hpp"
#include "composants/boutons.hpp"
#include "composants/chip_technique.hpp"
#include "composants/indicateur_progression.hpp"
#include "composants/separateur.hpp"
#include "ecrans/editeur/barre_options.hpp"
#include "ecrans/editeur/barre_outils.hpp"
#include "ecrans/editeur/canvas_editeur.hpp"
#include "ecrans/editeur/vue_haute.hpp"
#include "noyau/lecture_image.hpp"
#include "ecrans/editeur/clavier_editeur.hpp"
#include "ecrans/editeur/dialogues_editeur.hpp"
#include "navigation/navigateur.hpp"
#include "noyau/taches_qt.hpp"

namespace quillax {

using namespace annotations;

namespace {

QWidget* _centre(QWidget* element) {
  auto* page = new QWidget;
  auto* pile = new QVBoxLayout(page);
  pile->addStretch(1);
  pile->addWidget(element, 0, Qt::AlignHCenter);
  pile->addStretch(1);
  return page;
}

// The screen name wins when there is one; otherwise the mode is translated, "zone" giving "Zone".
// A mode that is not listed is shown as it stands.
QString _titre(const Capture& capture) {
  if (!capture.ecran.isEmpty()) return capture.ecran;
  if (capture.mode == QLatin1String("plein")) return QStringLiteral("Plein écran");
  if (capture.mode == QLatin1String("zone")) return QStringLiteral("Zone");
  if (capture.mode == QLatin1String("fenetre")) return QStringLiteral("Fenêtre");
  if (capture.mode == QLatin1String("defilement")) return QStringLiteral("Défilement");
  if (capture.mode == QLatin1String("import")) return QStringLiteral("Import");
  return capture.mode;
}

// What loading makes off the interface thread.
struct ImagesChargees {
  // Filled as a whole on the worker: a failure there throws, so the interface thread never
  // receives a partial set.
  QImage image;
  QImage pixelisee;
  ApercuFlou apercu;
  QImage vue;
};

// Qt's PNG quality 80 is zlib's level 1: half the time of the default level for a tenth more bytes.
constexpr int qualitePngEnvoi = 80;


}  // namespace

// Members are built in their declaration order, which matters here: the title is read from
// _capture because the parameter has already been moved from, and the canvas and both bars receive
// a modele_ that is declared before them. actions_ receives the editor while the widgets after it
// do not exist yet.
EcranEditeur::EcranEditeur(Capture capture, ApiQuillax& api, QWidget* parent)
    : QWidget(parent),
      _capture(std::move(capture)),
      api_(api),
      actions_(*this, api),
      barre_(new BarreTitre(_titre(_capture))),
      dimensions_(new ChipTechnique({})),
      epingle_(new QLabel),
      progression_(new IndicateurProgression(16)),
      annuler_(new BoutonIcone(iconeAnnuler, _bulleAnnuler(bureauCourant()))),
      retablir_(new BoutonIcone(iconeRetablir, _bulleRetablir(bureauCourant()))),
      enregistrer_(bouton(Variante::plein, QStringLiteral("Enregistrer"))),
      copier_(boutonIcone(Variante::contour, QStringLiteral("Copier"), iconeCopier)),
      exporter_(boutonIcone(Variante::contour, QStringLiteral("Exporter"), iconeExporter)),
      autres_(new BoutonIcone(iconeAutresActions, QStringLiteral("Autres actions"))),
      pages_(new QStackedWidget),
      texteErreur_(texteCentre()),
      canvas_(new CanvasEditeur(modele_, [this](std::optional<QString> initial) {
        return _demanderTexte(this, std::move(initial));
      })),
      barreOutils_(new BarreOutils(modele_)),
      barreOptions_(new BarreOptions(modele_, [this] { actions_._appliquerRecadrage(); })) {
  barre_->montrerRetour();
  barre_->ajouterApresTitre(dimensions_, 0);
  barre_->ajouterApresTitre(epingle_, 6);
  barre_->ajouterAction(progression_);
  progression_->setContentsMargins(0, 0, 10, 0);
  barre_->ajouterAction(annuler_);
  barre_->ajouterAction(retablir_);
  barre_->ajouterAction(enregistrer_);
  barre_->ajouterAction(copier_);
  barre_->ajouterAction(exporter_);
  barre_->ajouterAction(autres_);
  // Must run before _suivreCapture(), which writes the text of the pin entry created there.
  _creerActions();
  connect(barre_, &BarreTitre::retour, this, [this] { _quitter(); });
  connect(annuler_, &QToolButton::clicked, &modele_, &ModeleEditeur::annuler);
  connect(retablir_, &QToolButton::clicked, &modele_, &ModeleEditeur::retablir);
  connect(enregistrer_, &QPushButton::clicked, this, [this] { _enregistrer(); });

  // The order of these three additions sets the page numbers used elsewhere: 0 for the error, 1
  // for the waiting indicator, 2 for the editor.
  pages_->addWidget(pageCentree(texteErreur_));
  pages_->addWidget(_centre(new IndicateurProgression));
  pages_->addWidget(_pageEdition());
  pages_->setCurrentIndex(1);

  // The canvas passes its key events here; copying and saving are supplied as callbacks because
  // they belong to the screen and not to the model.
  canvas_->definirClavier([this](QKeyEvent* evenement) {
    return _surTouche(modele_, {[this] { actions_._copier(); }, [this] { _enregistrer(); }}, evenement);
  });
  connect(&modele_, &ModeleEditeur::change, this, &EcranEditeur::_suivreModele);

  auto* pile = new QVBoxLayout(this);
  pile->setContentsMargins(0, 0, 0, 0);
  pile->setSpacing(0);
  pile->addWidget(barre_);
  pile->addWidget(pages_, 1);
  setAutoFillBackground(true);
  // The widgets are first brought in line with the record and the still empty model. The load
  // comes last, since it writes to the pages, the canvas and the view created above.
  _definirOccupe(false);
  _suivreCapture();
  _suivreModele();
  _charger();
}

// The blurs of this capture's picture are of no use to any other editor.
EcranEditeur::~EcranEditeur() { annotations::oublierFlous(_image); }

QWidget* EcranEditeur::_pageEdition() {
  auto* page = new QWidget;
  auto* pile = new QVBoxLayout(page);
  pile->setContentsMargins(0, 0, 0, 0);
  pile->setSpacing(0);
  pile->addWidget(new Separateur);
  barreOptions_->relierVue(canvas_);
  pile->addWidget(barreOptions_);
  pile->addWidget(new Separateur);
  auto* rangee = new QHBoxLayout;
  rangee->setSpacing(0);
  rangee->addWidget(barreOutils_);
  auto* vertical = new Separateur;
  // The separator is turned into a vertical line: its height limits are lifted and its width is
  // held at one pixel.
  vertical->setMinimumHeight(0);
  vertical->setMaximumHeight(QWIDGETSIZE_MAX);
  vertical->setFixedWidth(1);
  vertical->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  rangee->addWidget(vertical);
  // The canvas enters the layout through this wrapper, which is later given the picture's size and
  // the screen's height by _charger().
  vueHaute_ = new VueHaute(canvas_);
  rangee->addWidget(vueHaute_, 1);
  pile->addLayout(rangee, 1);
  return page;
}

void EcranEditeur::_creerActions() {
  connect(copier_, &QPushButton::clicked, this, [this] { actions_._copier(); });

  // A push button with a menu opens it on a press and closes it on the next one.
  auto* export_ = new QMenu(exporter_);
  connect(export_->addAction(QStringLiteral("Exporter (format par défaut)")), &QAction::triggered, this,
          [this] { actions_._exporter(); });
  for (const char* format : {"png", "jpg", "webp"}) {
    // Captured by value below, because the loop's variable is long gone when the entry is chosen.
    // The label is "PNG" for "png", with "WebP" as the one special spelling.
    const QString type = QString::fromLatin1(format);
    const QString libelle = type == QLatin1String("webp") ? QStringLiteral("WebP") : type.toUpper();
    connect(export_->addAction(QStringLiteral("Exporter en ") + libelle), &QAction::triggered, this,
            [this, type] { actions_._exporter(false, type); });
  }
  export_->addSeparator();
  connect(export_->addAction(QStringLiteral("Choisir l'emplacement…")), &QAction::triggered, this,
          [this] { actions_._exporter(true); });
  exporter_->setMenu(export_);
  // The menus open under their buttons; an arrow drawn over the outline says nothing more.
  exporter_->setStyleSheet(QStringLiteral("QPushButton::menu-indicator { image: none; width: 0px; }"));

  auto* autres = new QMenu(autres_);
  connect(autres->addAction(QStringLiteral("Extraire le texte (OCR)")), &QAction::triggered, this,
          [this] { actions_._lancerOcr(); });
  connect(autres->addAction(QStringLiteral("Analyser avec l'IA locale")), &QAction::triggered, this,
          [this] { actions_._lancerAnalyse(); });
  connect(autres->addAction(QStringLiteral("Téléverser vers Cirrano")), &QAction::triggered, this,
          [this] { actions_._envoyerCirrano(); });
  autres->addSeparator();
  // Created without text: _suivreCapture() names it "Épingler" or "Désépingler" from the record,
  // and again each time the record changes.
  epingler_ = autres->addAction(QString());
  connect(epingler_, &QAction::triggered, this, [this] { actions_._basculerEpingle(); });
  connect(autres->addAction(QStringLiteral("Supprimer la capture")), &QAction::triggered, this,
          [this] { actions_._supprimerCapture(); });
  autres_->setMenu(autres);
  // The menu opens on a simple press; a tool button's default mode would wait for a long one.
  autres_->setPopupMode(QToolButton::InstantPopup);
  autres_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
}

// Replaces the record and what is displayed from it. The picture and the objects being edited are
// not reloaded, so edits in progress survive.
void EcranEditeur::definirCapture(Capture capture) {
  _capture = std::move(capture);
  _suivreCapture();
}

void EcranEditeur::_suivreCapture() {
  barre_->definirTitre(_titre(_capture));
  dimensions_->definirTexte(QStringLiteral("%1x%2").arg(_capture.largeur).arg(_capture.hauteur));
  epingle_->setPixmap(iconeEpinglePleine(palette().color(QPalette::Highlight)).pixmap(15, 15));
  epingle_->setVisible(_capture.epingle);
  epingler_->setText(_capture.epingle ? QStringLiteral("Désépingler") : QStringLiteral("Épingler"));
}

// Connected to the model's change signal and also called once at construction. The save button is
// hidden, not greyed, while there is nothing to save.
void EcranEditeur::_suivreModele() {
  annuler_->setEnabled(modele_.peutAnnuler());
  retablir_->setEnabled(modele_.peutRetablir());
  enregistrer_->setVisible(modele_.modifie());
}

// _occupe is the lock that _proteger tests, so the indicator and the lock switch together.
void EcranEditeur::_definirOccupe(bool occupe) {
  _occupe = occupe;
  progression_->setVisible(occupe);
}

void EcranEditeur::_informer(const QString& message) {
  // Outside a navigator there is nowhere to show the message, and it is dropped.
  if (Navigateur* navigateur = Navigateur::de(this)) {
    navigateur->informer(message);
  }
}

int EcranEditeur::_hauteurEcran() const {
  const QScreen* ecran = screen();
  // Qt gives the geometry in logical pixels: a height of 1080 at a ratio of 1.5 makes 1620 device
  // pixels, the unit in which the picture's height is counted.
  return ecran ? qRound(ecran->geometry().height() * ecran->devicePixelRatio()) : 0;
}

Tache<void> EcranEditeur::_charger() {
  QPointer<EcranEditeur> garde(this);
  // The failure is kept instead of being handled in the catch, so that one guard check and one
  // final signal serve both outcomes.
  std::exception_ptr echec;
  try {
    Tache<QByteArray> telechargement = api_.imageBytes(_capture.id, true);
    QByteArray octets = co_await telechargement;
    // Closed while the picture was on its way: the canvas is gone with the screen.
    if (!garde) co_return;
    // The canvas is laid out by now: the view's copy is made on the worker too.
    const QSize tailleCanvas = canvas_->size();
    const qreal ratio = canvas_->devicePixelRatioF();
    // Size, ratio and screen height are read here, on the interface thread, since widgets must not
    // be touched from the worker. The lambda captures copies and not `this`, so it can finish even
    // if the editor is closed.
    const int hauteurEcran = _hauteurEcran();
    Tache<ImagesChargees> decodage = enArrierePlan([octets = std::move(octets), tailleCanvas, ratio, hauteurEcran] {
      ImagesChargees images;
      // A tall page with no transparency is held at 3 bytes a pixel, decoded so: the fourth
      // byte of each pixel would be a quarter of the editor's memory.
      images.image = VueHaute::pageHaute(tailleImage(octets), hauteurEcran) ? lireImageOpaqueCompacte(octets)
                                                                             : lireImage(octets);
      // A failed decode shows as a null image; throwing stops the derived images from being made
      // out of nothing.
      if (images.image.isNull()) throw std::runtime_error("Image illisible.");
      images.pixelisee = creerImagePixelisee(images.image);
      images.apercu = ApercuFlou(images.image);
      images.vue = CanvasEditeur::imageVue(images.image, tailleCanvas, ratio);
      return images;
    });
    ImagesChargees images = co_await decodage;
    // Decoding was a second wait, during which the editor may have been closed too.
    if (!garde) co_return;
    // A capture without annotations starts with an empty list. Parsing comes before any member
    // changes: malformed JSON leads to the error page with _image still null, so charge() stays
    // false and _enregistrer() refuses to run.
    ListeAnnotations objets;
    if (_capture.annotations && !_capture.annotations->isEmpty())
      objets = lireListe(Json::parse(_capture.annotations->toStdString()));
    _image = images.image;
    _imagePixelisee = images.pixelisee;
    modele_.charger(std::move(objets), _image.size());
    canvas_->definirImages(_image, _imagePixelisee, std::move(images.apercu), std::move(images.vue));
    vueHaute_->definirImage(_image.size(), _hauteurEcran());
    // Shown last, once the model, the canvas and the view all hold their data.
    pages_->setCurrentIndex(2);
  } catch (...) {
    echec = std::current_exception();
  }
  // The catch may have been reached after the editor was destroyed, so no member is touched before
  // this test.
  if (!garde) co_return;
  if (echec) {
    _erreur = texteErreur(echec);
    texteErreur_->setText(*_erreur);
    pages_->setCurrentIndex(0);
  }
  emit chargementTermine();
}

Tache<Capture> EcranEditeur::_envoyer(Json objets) {
  // The API reference and the identifier are taken before the first wait: after it the editor may
  // be gone, and nothing below reads `this`. Closing the screen therefore does not stop a save
  // that has begun.
  ApiQuillax& api = api_;
  const std::int64_t id = _capture.id;
  // The worker gets its own copies: the objects are read again from their JSON.
  Tache<QByteArray> encodage = enArrierePlan([image = _image, pixelisee = _imagePixelisee, objets] {
    // The objects are drawn into the picture for the PNG, while the same list also travels as JSON
    // in annoter(), which lets a later load edit them again.
    const QImage plate = aplatir(image, lireListe(objets), pixelisee);
    QByteArray png;
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    // The engine decodes and stores the picture again: the fastest deflate level is enough
    // for a picture that only crosses the loopback.
    if (!plate.save(&tampon, "PNG", qualitePngEnvoi)) throw std::runtime_error("Encodage PNG impossible.");
    return png;
  });
  QByteArray png = co_await encodage;
  Tache<Capture> envoi = api.annoter(id, std::move(png), std::move(objets));
  co_return co_await envoi;
}

Tache<bool> EcranEditeur::_enregistrer(bool silencieux) {
  // Before the load succeeds there is no picture to flatten, and sending would have no meaning.
  if (_image.isNull()) co_return false;
  QPointer<EcranEditeur> garde(this);
  // Taken together with the objects, before any wait, since the user can go on editing during the
  // upload. If revision 7 is sent and the model has reached 8 on return, 7 is the one marked as
  // saved.
  const quint64 revision = modele_.revision();
  Json objets = ecrireListe(modele_.annotations());
  Tache<std::optional<Capture>> envoi =
      _proteger<Capture>([this, objets = std::move(objets)] { return _envoyer(objets); });
  const std::optional<Capture> fiche = co_await envoi;
  // No record comes back either when the save failed, which _proteger has already reported, or
  // when another action was running, which is refused without a message.
  if (!garde || !fiche) co_return false;
  definirCapture(*fiche);
  modele_.marquerEnregistre(revision);
  // `silencieux` mutes this confirmation only; failures are still shown.
  if (!silencieux) _informer(QStringLiteral("Capture enregistrée."));
  co_return true;
}

// Not to be awaited from inside an action run by _proteger while there are unsaved changes: the
// lock would be held already, the save refused and the answer no.
Tache<bool> EcranEditeur::_garantirEnregistree() {
  if (!modele_.modifie()) co_return true;
  Tache<bool> enregistrement = _enregistrer(true);
  co_return co_await enregistrement;
}

// Yes means that the application may end. "Rester" and a failed save both answer no.
Tache<bool> EcranEditeur::accepterFin(bool demander) {
  if (!modele_.modifie()) co_return true;
  QPointer<EcranEditeur> garde(this);
  // Saving is the answer taken when the user is not asked.
  ReponseQuitter reponse = ReponseQuitter::enregistrer;
  if (demander) {
    Tache<ReponseQuitter> question = demanderQuitter(this, Depart::application);
    reponse = co_await question;
  }
  // An editor destroyed during the question has nothing left to hold back.
  if (!garde) co_return true;
  if (reponse == ReponseQuitter::rester) co_return false;
  if (reponse == ReponseQuitter::ignorer) co_return true;
  // When the user was asked, the save confirms itself with a message; otherwise it is silent.
  Tache<bool> enregistrement = _enregistrer(!demander);
  co_return co_await enregistrement;
}

Tache<void> EcranEditeur::_quitter() {
  QPointer<EcranEditeur> garde(this);
  if (modele_.modifie()) {
    Tache<ReponseQuitter> question = demanderQuitter(this);
    const ReponseQuitter reponse = co_await question;
    if (!garde || reponse == ReponseQuitter::rester) co_return;
    if (reponse == ReponseQuitter::enregistrer) {
      Tache<bool> enregistrement = _enregistrer();
      const bool enregistre = co_await enregistrement;
      // A failed or refused save keeps the editor open, with its changes intact.
      if (!garde || !enregistre) co_return;
    }
  }
  if (Navigateur* navigateur = Navigateur::de(this)) navigateur->fermer(this, true);
}

}  // namespace quillax
