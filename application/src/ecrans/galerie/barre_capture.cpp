/*
 * Builds the row of controls that starts captures and sets how they are taken. The capture buttons
 * call straight into the capture service, while the two menus only write the chosen display and
 * delay into its fields. An import press and the search text leave as signals, for the owner to
 * act on. The service is held by reference, so it must outlive the bar. The display menu stays
 * hidden until definirEcrans receives a list that leaves a real choice.
 */
#include "ecrans/galerie/barre_capture.hpp"

#include <QLabel>

#include "apparence/theme.hpp"
#include "capture/service_capture.hpp"
#include "composants/boutons.hpp"
#include "composants/disposition_flux.hpp"
#include "composants/icones.hpp"
#include "ecrans/galerie/champ_recherche.hpp"

namespace quillax {

namespace {

constexpr int ESPACEMENT = 8;

}  // namespace

void presenterDefilement(QPushButton* bouton, const DefilementPossible& possible) {
  bouton->setEnabled(possible.offert());
  // The refusal comes first: when the capture is not offered, automatique is not looked at and the
  // reason is the whole tooltip.
  if (!possible.offert())
    bouton->setToolTip(possible.raison);
  else if (possible.automatique)
    bouton->setToolTip(QStringLiteral("Une zone plus haute que l'écran: Quillax fait défiler la fenêtre dessous"));
  else
    bouton->setToolTip(
        QStringLiteral("Une zone plus haute que l'écran: faites défiler la fenêtre dessous, Quillax la capture à mesure"));
}

QString libelleEcran(const Ecran& ecran) {
  QString libelle = ecran.nomCourt() + QStringLiteral(" · %1x%2").arg(ecran.largeur).arg(ecran.hauteur);
  if (ecran.principal) libelle += QStringLiteral(" · principal");
  return libelle;
}

BarreCapture::BarreCapture(ServiceCapture& capture, QWidget* parent)
    : QWidget(parent),
      capture_(capture),
      ecrans_(new MenuDeroulant<int>),
      retard_(new MenuDeroulant<int>),
      recherche_(new ChampRecherche) {
  QPushButton* zone = boutonIcone(Variante::plein, QStringLiteral("Zone"), iconeRecadrage);
  QPushButton* plein = boutonIcone(Variante::tonal, QStringLiteral("Plein écran"), iconeEcran);
  QPushButton* fenetre = boutonIcone(Variante::tonal, QStringLiteral("Fenêtre"), iconeFenetre);
  QPushButton* defilement = boutonIcone(Variante::tonal, QStringLiteral("Défilement"), iconeDefilement);
  presenterDefilement(defilement, defilementPossible());
  QPushButton* importer = boutonIcone(Variante::contour, QStringLiteral("Importer"), iconeImporter);
  connect(zone, &QPushButton::clicked, this, [this] { capture_.capturerZone(); });
  connect(plein, &QPushButton::clicked, this, [this] { capture_.capturerPlein(); });
  connect(fenetre, &QPushButton::clicked, this, [this] { capture_.capturerFenetre(); });
  connect(defilement, &QPushButton::clicked, this, [this] { capture_.capturerDefilement(); });
  connect(importer, &QPushButton::clicked, this, &BarreCapture::importerDemande);

  ecrans_->setToolTip(QStringLiteral("Écran capturé"));
  // The value is one that definirEcrans gave an entry: -1 for the mouse's display, 0 for all
  // displays, otherwise a real display's id.
  ecrans_->surChoix([this](int valeur) { capture_.ecranChoisi = valeur; });
  // Hidden explicitly, so that showing the bar does not bring the menu up before a list of
  // displays has come.
  ecrans_->hide();
  retard_->setToolTip(QStringLiteral("Retard avant la capture"));
  for (auto [libelle, secondes] : {std::pair{"Sans retard", 0}, {"Retard 3 s", 3}, {"Retard 5 s", 5}, {"Retard 10 s", 10}})
    retard_->ajouter(QString::fromUtf8(libelle), secondes);
  // Set before surChoix is attached, so showing the service's present delay cannot write back to
  // it.
  retard_->montrer(capture_.retard);
  retard_->surChoix([this](int secondes) { capture_.retard = secondes; });

  auto* indice = new QLabel(QStringLiteral("ou déposez des images ici"));
  indice->setProperty("role", QStringLiteral("indice"));
  QFont police = policeInterface(12);
  police.setItalic(true);
  indice->setFont(police);
  indice->setForegroundRole(QPalette::PlaceholderText);

  connect(recherche_, &ChampRecherche::recherche, this, &BarreCapture::recherche);

  auto* rangee = new DispositionFlux(ESPACEMENT, this);
  rangee->setContentsMargins(16, 10, 16, 10);
  for (QWidget* element : std::initializer_list<QWidget*>{zone, plein, fenetre, defilement, ecrans_, retard_, importer, indice, recherche_})
    rangee->addWidget(element);
}

void BarreCapture::definirEcrans(const std::vector<Ecran>& ecrans) {
  // An unchanged list leaves the menu as it is. The kept list starts empty, so an empty first list
  // stops here too, with the menu already hidden.
  if (ecrans == listeEcrans_) return;
  listeEcrans_ = ecrans;
  ecrans_->vider();
  // The whole desktop counts as an entry, with id 0. One display gives 2 entries and no menu; two
  // displays give 3 entries and a menu of four choices: the mouse's display, the two real ones and
  // all of them.
  ecrans_->setVisible(ecrans.size() > 2);
  if (ecrans.size() <= 2) return;
  ecrans_->ajouter(QStringLiteral("Écran de la souris"), -1);
  for (const Ecran& ecran : ecrans)
    if (ecran.id != 0) ecrans_->ajouter(libelleEcran(ecran), static_cast<int>(ecran.id));
  ecrans_->ajouter(QStringLiteral("Tous les écrans"), 0);
  // Comes last, once the entries to pick from are in; the choice itself lives in the service, not
  // in the bar.
  ecrans_->montrer(capture_.ecranChoisi);
}

}  // namespace quillax
