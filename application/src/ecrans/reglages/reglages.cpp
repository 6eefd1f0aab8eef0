/*
 * Loads the engine's settings, lets the user edit them and writes them back as a whole. The
 * constructor shows a progress indicator and starts _charger, which fills _copie, _sante and
 * _autorisation before redessiner puts the real body in the scroll area. Text fields live in
 * champs_, keyed by setting name, and reach _copie only when _enregistrer runs. Later redraws
 * update the save button and the permission row without rebuilding the body. Coroutines hold a
 * QPointer to the screen, which may be closed while they wait.
 */
#include "ecrans/reglages/reglages.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "apparence/theme.hpp"
#include "capture/service_capture.hpp"
#include "composants/barre_titre.hpp"
#include "composants/boutons.hpp"
#include "composants/indicateur_progression.hpp"
#include "ecrans/commun/bouton_diagnostic.hpp"
#include "ecrans/commun/lignes_reglages.hpp"
#include "ecrans/reglages/ligne_autorisation.hpp"
#include "ecrans/reglages/ligne_raccourci.hpp"
#include "ecrans/reglages/ligne_refus_bureau.hpp"
#include "moteur/diagnostic.hpp"
#include "navigation/navigateur.hpp"
#include "noyau/journal.hpp"
#include "noyau/version.hpp"
#include "plateforme/raccourcis_affiches.hpp"

namespace quillax {

namespace {

constexpr int MARGE_COTES = 24;
// The whole library: the engine sets no bound on a listing.
constexpr int LISTE_ENTIERE = 1000000;

}  // namespace

// An absent health answer means the engine did not reply: with application version 2.0 the text is
// then "application 2.0 · moteur muet".
QString texteVersions(const std::optional<Json>& sante) {
  QString texte = QStringLiteral("application ") + VERSION_APPLICATION;
  if (!sante) return texte + QStringLiteral(" · moteur muet");
  return texte + QStringLiteral(" · moteur v") + texteMembre(*sante, "version") + QStringLiteral(" · ") +
         texteMembre(*sante, "plateforme");
}

EcranReglages::EcranReglages(Contexte contexte, QWidget* parent)
    : QWidget(parent),
      contexte_(contexte),
      barre_(new BarreTitre(QStringLiteral("Réglages"))),
      enregistrer_(bouton(Variante::plein, QStringLiteral("Enregistrer les réglages"))),
      defilement_(new QScrollArea) {
  barre_->montrerRetour();
  connect(barre_, &BarreTitre::retour, this, [this] {
    if (Navigateur* navigateur = Navigateur::de(this)) navigateur->fermer(this);
  });
  // Hidden until settings have been read, since without _copie there is nothing to save;
  // redessiner shows it.
  enregistrer_->hide();
  barre_->ajouterAction(enregistrer_);
  connect(enregistrer_, &QPushButton::clicked, this, [this] { _enregistrer(); });
  defilement_->setWidgetResizable(true);
  defilement_->setFrameShape(QFrame::NoFrame);
  defilement_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* pile = new QVBoxLayout(this);
  pile->setContentsMargins(0, 0, 0, 0);
  pile->setSpacing(0);
  pile->addWidget(barre_);
  pile->addWidget(defilement_, 1);
  // charge_ is still false here, so this call installs the progress indicator before the loading
  // starts.
  redessiner();
  _charger();
  // A new capture changes the number of unpinned ones. Before the settings are loaded there is no
  // need to react, as _charger starts a count itself when it ends.
  connect(&captureAjoutee(), &CompteurCaptures::change, this, [this] {
    if (_copie) _compterNonEpinglees();
  });
}

// Returns one field per key, created on first request with the value then in _copie. Every key
// asked for here is also written by _enregistrer, so the key must be the exact name of the
// setting.
QLineEdit* EcranReglages::_controleur(const QString& cle) {
  auto trouve = champs_.find(cle);
  if (trouve != champs_.end()) return trouve->second;
  // Owned by the screen: the rows are rebuilt, the buffers stay.
  auto* champ = new QLineEdit(_copie ? _copie->value(cle) : QString(), this);
  champs_.emplace(cle, champ);
  return champ;
}

// Results are gathered in local variables and moved into the members only after the guard, so a
// screen closed during loading is left untouched and a partly loaded state is not drawn.
Tache<void> EcranReglages::_charger() {
  QPointer<EcranReglages> garde(this);
  ApiQuillax& api = contexte_.api;
  std::optional<Reglages> reglages;
  std::optional<QString> echec;
  try {
    reglages = co_await api.lireReglages();
  } catch (...) {
    echec = texteErreur(std::current_exception());
  }
  // Asked even when the settings are unreadable: the version row says whether the engine
  // answers at all.
  std::optional<Json> sante = co_await api.sante();
  std::optional<bool> autorisation;
  // Without readable settings the body has no permission row, so the permission is not requested.
  if (reglages) {
    try {
      autorisation = co_await api.autorisationEcran();
    } catch (...) {
      // Undetermined: the row says so.
    }
  }
  if (!garde) co_return;
  _copie = std::move(reglages);
  _erreurChargement = std::move(echec);
  _sante = std::move(sante);
  _autorisation = autorisation;
  // Set after a failure too: it means that loading has ended, and lets redessiner replace the
  // indicator with the error text.
  charge_ = true;
  redessiner();
  emit charge();
  // Started after the body is built, so that the settings appear without waiting for the count,
  // which is handed to the history row when it arrives.
  if (_copie) _compterNonEpinglees();
}

// Counts the captures that are not pinned: 12 listed with 5 pinned gives 7. If the listing fails,
// any earlier count is kept.
Tache<void> EcranReglages::_compterNonEpinglees() {
  QPointer<EcranReglages> garde(this);
  std::optional<int> nombre;
  try {
    const std::vector<Capture> captures = co_await contexte_.api.lister(LISTE_ENTIERE);
    nombre = static_cast<int>(std::count_if(captures.begin(), captures.end(), [](const Capture& c) { return !c.epingle; }));
  } catch (...) {
    // Without the count the history row simply gives no warning.
    journal(QStringLiteral("réglages: captures non épinglées inconnues: ") + texteErreur(std::current_exception()));
  }
  if (!garde || !nombre) co_return;
  // Kept as well as passed on, so that a body built later can start with it. The history row does
  // not exist when the settings could not be read.
  _nonEpinglees = nombre;
  if (historique_) historique_->definirNonEpinglees(*nombre);
}

// Safe to call at any stage: it shows the indicator while loading, builds the body once, and after
// that refreshes only what depends on saving or checking.
void EcranReglages::redessiner() {
  enregistrer_->setVisible(_copie.has_value());
  enregistrer_->setEnabled(!_enregistrement);
  if (!charge_) {
    auto* attente = new QWidget;
    auto* centre = new QHBoxLayout(attente);
    centre->addStretch(1);
    centre->addWidget(new IndicateurProgression(32));
    centre->addStretch(1);
    defilement_->setWidget(attente);
    return;
  }
  // The object name tells the real body from the indicator. Once the body is in place it is kept,
  // which preserves the scroll position; setWidget deletes the widget it replaces.
  if (!defilement_->widget() || defilement_->widget()->objectName() != QLatin1String("corps")) {
    defilement_->setWidget(_corps());
  }
  // The row is created only on macOS, so the pointer is null on other desktops.
  if (autorisation_) autorisation_->definir(_autorisation, _verification);
}

// Builds the whole page for the state at the time of the call; the scroll area becomes its owner.
// Without settings it is reduced to the error and the diagnostic section.
QWidget* EcranReglages::_corps() {
  auto* corps = new QWidget;
  corps->setObjectName(QStringLiteral("corps"));
  auto* pile = new QVBoxLayout(corps);
  pile->setContentsMargins(MARGE_COTES, 20, MARGE_COTES, 24);
  pile->setSpacing(0);
  if (!_copie) {
    auto* texte = new QLabel(QStringLiteral("Le moteur ne répond pas: les réglages sont illisibles pour le moment.\n") +
                             _erreurChargement.value_or(QString()));
    texte->setWordWrap(true);
    texte->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texte->setContentsMargins(0, 10, 0, 10);
    pile->addWidget(sectionReglages(QStringLiteral("Moteur de capture"), {texte}));
    pile->addWidget(_sectionDiagnostic());
    pile->addStretch(1);
    return corps;
  }
  // The choice, switch and number rows work on this object and not through champs_. Since
  // _enregistrer copies in only the text fields, a change made in those rows has to be in _copie
  // already when it is sent.
  Reglages& copie = *_copie;
  const Bureau bureau = bureauCourant();
  const RaccourcisAffiches raccourcis = raccourcisAffiches(bureau);
  // The limit is typed in a field from _controleur, so it is saved with the other text fields.
  historique_ = new LigneHistorique(_controleur(QStringLiteral("limite_historique")));
  if (_nonEpinglees) historique_->definirNonEpinglees(*_nonEpinglees);
  pile->addWidget(sectionReglages(
      QStringLiteral("Apparence"),
      {ligneChoix(QStringLiteral("Thème de l'application"), QStringLiteral("theme"),
                  {{QStringLiteral("systeme"), QStringLiteral("Suivre le système")},
                   {QStringLiteral("clair"), QStringLiteral("Clair")},
                   {QStringLiteral("sombre"), QStringLiteral("Sombre")}},
                  copie)}));
  pile->addWidget(sectionReglages(
      QStringLiteral("Capture"),
      {ligneChoix(QStringLiteral("Après une capture"), QStringLiteral("apres_capture"),
                  {{QStringLiteral("editeur"), QStringLiteral("Ouvrir l'éditeur")},
                   {QStringLiteral("copier"), QStringLiteral("Copier au presse-papiers, sans ouvrir")}},
                  copie,
                  QStringLiteral("« Copier » évite d'ouvrir la fenêtre: idéal avec les raccourcis et la barre de menus.")),
       ligneInterrupteur(QStringLiteral("Copier chaque capture au presse-papiers"), QStringLiteral("copie_auto"), copie,
                         QStringLiteral("La capture est copiée dès qu'elle est prise.")),
       ligneInterrupteur(QStringLiteral("Ajuster la zone avant de capturer"), QStringLiteral("ajuster_selection"), copie,
                         QStringLiteral("Poignées et flèches pour retoucher la zone; Entrée ou double clic pour capturer.")),
       ligneNombre(QStringLiteral("Hauteur maximale d'une capture avec défilement"), QStringLiteral("hauteur_defilement"),
                   {2000, 100000, 1000, 30000, QStringLiteral(" px")}, copie,
                   QStringLiteral("Au-delà, la capture s'arrête et garde la page jusque-là.")),
       historique_}));
  pile->addWidget(sectionReglages(
      QStringLiteral("Exports"),
      {ligneChoix(QStringLiteral("Format par défaut"), QStringLiteral("format_defaut"),
                  {{QStringLiteral("png"), QStringLiteral("PNG (sans perte)")},
                   {QStringLiteral("jpg"), QStringLiteral("JPG")},
                   {QStringLiteral("webp"), QStringLiteral("WebP")}},
                  copie),
       new LigneCurseur(copie), new LigneDossier(copie)}));
  pile->addWidget(sectionReglages(
      QStringLiteral("Texte (OCR)"),
      {ligneInterrupteur(QStringLiteral("Reconnaître le texte de chaque capture"), QStringLiteral("ocr_auto"), copie,
                         QStringLiteral("En arrière-plan: la recherche trouve ensuite le texte des captures.")),
       ligneTexte(QStringLiteral("Langues Tesseract"), _controleur(QStringLiteral("ocr_langues")), 160,
                  {.sousTitre = QStringLiteral("Exemple: fra+eng. Nécessite tesseract installé (") +
                                commandeInstallationTesseract(bureau) + QStringLiteral(").")})}));
  pile->addWidget(sectionReglages(
      QStringLiteral("IA locale (Ollama)"),
      {ligneTexte(QStringLiteral("Adresse d'Ollama"), _controleur(QStringLiteral("ollama_url")), 280),
       ligneTexte(QStringLiteral("Modèle multimodal"), _controleur(QStringLiteral("ollama_modele")), 200,
                  {.sousTitre = QStringLiteral("Exemples: llava, qwen2.5vl.")})}));
  pile->addWidget(sectionReglages(
      QStringLiteral("Cirrano"),
      {ligneTexte(QStringLiteral("URL du service"), _controleur(QStringLiteral("cirrano_url")), 280,
                  {.sousTitre = QStringLiteral("Exemple: ") + EXEMPLE_CIRRANO + QStringLiteral(". Vide: téléversement désactivé.")}),
       ligneTexte(QStringLiteral("Route de dépôt"), _controleur(QStringLiteral("cirrano_route")), 200),
       ligneTexte(QStringLiteral("Jeton d'accès"), _controleur(QStringLiteral("cirrano_jeton")), 280, {.masquer = true, .sousTitre = {}})}));
  // Only macOS asks for a screen-recording permission; elsewhere the row would only mislead.
  if (bureau == Bureau::MacOS) {
    // Built with the current values; later changes arrive through definir in redessiner, without a
    // new row.
    autorisation_ = new LigneAutorisationEcran(_autorisation, _verification);
    connect(autorisation_, &LigneAutorisationEcran::verifier, this, [this] { _verifierAutorisation(); });
    pile->addWidget(sectionReglages(QStringLiteral("Autorisation macOS"), {autorisation_}));
  }
  if (bureau == Bureau::Wayland)
    pile->addWidget(sectionReglages(QStringLiteral("Autorisation du bureau"), {new LigneRefusBureau(contexte_.api)}));
  // The second argument of each row is the name it looks up among the desktop portal's triggers,
  // so it must match the portal's name exactly. A name that is not found leaves the row showing
  // the command given as third argument.
  pile->addWidget(sectionReglages(QStringLiteral("Raccourcis globaux"),
                                  {new LigneRaccourci(QStringLiteral("Capturer une zone"), QStringLiteral("capture-zone"),
                                                      raccourcis.zone, bureau),
                                   new LigneRaccourci(QStringLiteral("Capturer l'écran"), QStringLiteral("capture-ecran"),
                                                      raccourcis.plein, bureau),
                                   new LigneRaccourci(QStringLiteral("Capturer une fenêtre"),
                                                      QStringLiteral("capture-fenetre"), raccourcis.fenetre, bureau),
                                   new LigneRaccourci(QStringLiteral("Copier le texte d'une zone"),
                                                      QStringLiteral("texte-zone"), raccourcis.texte, bureau),
                                   new LigneRaccourci(QStringLiteral("Capturer avec défilement"),
                                                      QStringLiteral("capture-defilement"), raccourcis.defilement,
                                                      bureau)}));
  pile->addWidget(_sectionDiagnostic());
  auto* fin = new QLabel(QStringLiteral("Quillax · les captures restent sur votre machine. Aucune télémétrie."));
  QFont police = policeInterface(11);
  police.setItalic(true);
  fin->setFont(police);
  fin->setForegroundRole(QPalette::PlaceholderText);
  fin->setAlignment(Qt::AlignCenter);
  fin->setWordWrap(true);
  pile->addWidget(fin);
  // Takes up the spare height, so the sections stay at the top of a tall window.
  pile->addStretch(1);
  return corps;
}

// Used by both forms of the page, so the version and the report remain within reach when the
// engine does not answer.
QWidget* EcranReglages::_sectionDiagnostic() {
  auto* rapport = ligneReglage(libelleReglage(QStringLiteral("Rapport à coller dans une demande d'aide"),
                                              QStringLiteral("Sans jeton, sans adresse de serveur, sans vos captures ni le texte reconnu.")),
                               new BoutonDiagnostic(contexte_));
  return sectionReglages(QStringLiteral("Diagnostic"), {ligneStatique(QStringLiteral("Version"), texteVersions(_sante)), rapport});
}

Tache<void> EcranReglages::_enregistrer() {
  // Refuses a second save while one is running, and any save when no settings were loaded.
  if (!_copie || _enregistrement) co_return;
  QPointer<EcranReglages> garde(this);
  _enregistrement = true;
  // Redrawn now so that the button is disabled before the wait begins.
  redessiner();
  try {
    // Trimmed text goes into _copie, not back into the fields, so after a failed write the user
    // finds the entries as typed and can try again.
    for (const auto& [cle, champ] : champs_) _copie->insert(cle, champ->text().trimmed());
    const Reglages reponse = co_await contexte_.api.ecrireReglages(*_copie);
    // Applied before the guard is tested, because the theme belongs to the application and must
    // follow the saved value even if this screen has closed. The engine's reply is used, not the
    // value sent.
    modeTheme().definir(modeDepuisReglage(reponse.value(QStringLiteral("theme"))));
    // The reply is assigned into the existing settings object, not put in a new one, so references
    // to it taken when the body was built still hold.
    if (garde) {
      *_copie = reponse;
      // Fields are aligned with what the engine kept: " fra " is sent as "fra", and if that comes
      // back the field loses its spaces. Equal text is skipped because setText moves the cursor
      // and clears the undo history.
      for (const auto& [cle, champ] : champs_)
        if (champ->text() != reponse.value(cle)) champ->setText(reponse.value(cle));
      _informer(QStringLiteral("Réglages enregistrés."));
    }
  } catch (...) {
    if (garde) _informer(QStringLiteral("Erreur: ") + texteErreur(std::current_exception()));
  }
  if (!garde) co_return;
  // Reached after success and failure alike, so the button is enabled again and enregistre only
  // means that the attempt has ended.
  _enregistrement = false;
  redessiner();
  emit enregistre();
}

// Restarts the engine before asking, because macOS applies a new permission only to new processes.
// A restart that reports false is shown as a refusal, while an exception leaves the state
// undetermined.
Tache<void> EcranReglages::_verifierAutorisation() {
  QPointer<EcranReglages> garde(this);
  // Set before the redraw, which then disables the row's buttons and shows "Vérification…" until
  // the result is in.
  _verification = true;
  redessiner();
  std::optional<bool> resultat;
  try {
    const bool relance = co_await contexte_.backend.redemarrer();
    if (relance)
      resultat = co_await contexte_.api.autorisationEcran();
    else
      resultat = false;
  } catch (...) {
    resultat.reset();
  }
  if (!garde) co_return;
  _autorisation = resultat;
  _verification = false;
  redessiner();
}

// Does nothing when the screen is not inside a navigator, for instance once it has been taken out
// of it.
void EcranReglages::_informer(const QString& message) {
  Navigateur* navigateur = Navigateur::de(this);
  if (!navigateur) return;
  navigateur->informer(message);
}

}  // namespace quillax
