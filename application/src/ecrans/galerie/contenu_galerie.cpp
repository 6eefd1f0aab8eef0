/*
 * Shows one of four pages in a stacked layout and takes in dropped files. The constructor builds
 * every page once; the montrer methods then fill in the texts that vary and go through afficher,
 * which keeps vue_ and the visible page in step. The drop frame is a sibling of the pages, outside
 * the layout, so its size and its place on top are kept by hand. A drag shows the frame on
 * entering, and leaving or dropping hides it. Retry presses and dropped paths leave as signals.
 */
#include "ecrans/galerie/contenu_galerie.hpp"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

#include "apparence/theme.hpp"
#include "composants/boutons.hpp"
#include "composants/grille_tuiles.hpp"
#include "composants/indicateur_progression.hpp"
#include "ecrans/commun/bouton_diagnostic.hpp"
#include "plateforme/raccourcis_affiches.hpp"

namespace quillax {

namespace {

constexpr int ECART_TUILES = 12;
constexpr int MARGE_GRILLE = 14;
constexpr int LARGEUR_TEXTES = 560;

QLabel* texteCentre(const QFont& police) {
  auto* label = new QLabel;
  label->setFont(police);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  // Lets the user select and copy the text, an error message for instance.
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// A page whose content stands in its middle, no wider than a comfortable line.
QWidget* pageCentree(QLayout* contenu) {
  auto* bloc = new QWidget;
  // The block takes ownership of the layout and becomes the parent of the widgets in it, which
  // were created without one.
  bloc->setLayout(contenu);
  bloc->setMaximumWidth(LARGEUR_TEXTES);
  bloc->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  contenu->setContentsMargins(0, 0, 0, 0);
  auto* rangee = new QHBoxLayout;
  rangee->addStretch(1);
  // The weight of 100 against 1 gives the block nearly all the width until it reaches its maximum;
  // the side stretches share the rest. On a page 900 wide, the margins leave 852, the block takes
  // 560 and about 146 remains on each side.
  rangee->addWidget(bloc, 100);
  rangee->addStretch(1);
  auto* page = new QWidget;
  auto* pile = new QVBoxLayout(page);
  pile->setContentsMargins(24, 24, 24, 24);
  pile->addStretch(1);
  pile->addLayout(rangee);
  pile->addStretch(1);
  return page;
}

}  // namespace

QString texteAucuneCorrespondance(const QString& requete) {
  return QStringLiteral("Aucune capture ne correspond à « ") + requete +
         QStringLiteral(" ».\nLa recherche porte sur le texte reconnu (OCR), la source et le mode.");
}

// The accent frame over the whole area while files are dragged over it.
class CadreDepot : public QWidget {
 public:
  explicit CadreDepot(QWidget* parent) : QWidget(parent) {
    // The frame covers the whole area, so without this it would take the mouse events meant for
    // the page below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter peintre(this);
    peintre.setPen(QPen(palette().color(QPalette::Highlight), 2));
    peintre.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on the path, so an inset of 1 keeps the whole stroke inside
    // the widget.
    peintre.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
};

ContenuGalerie::ContenuGalerie(Contexte contexte, QWidget* parent)
    : QWidget(parent),
      pile_(new QStackedLayout(this)),
      texteErreur_(texteCentre(policeInterface(12))),
      titreVide_(texteCentre(policeTitre(20, QFont::DemiBold))),
      texteVide_(texteCentre(policeInterface(13))),
      grille_(new GrilleTuiles(LARGEUR_TUILE, HAUTEUR_TUILE, ECART_TUILES, MARGE_GRILLE)),
      cadre_(new CadreDepot(this)) {
  setAcceptDrops(true);

  auto* anneau = new QHBoxLayout;
  anneau->addStretch(1);
  anneau->addWidget(new IndicateurProgression(32));
  anneau->addStretch(1);
  chargement_ = pageCentree(anneau);

  auto* titreErreur = texteCentre(policeInterface(14, QFont::Bold));
  titreErreur->setText(QStringLiteral("Le backend ne répond pas."));
  texteErreur_->setForegroundRole(QPalette::PlaceholderText);
  QPushButton* reessayer = bouton(Variante::plein, QStringLiteral("Réessayer"));
  connect(reessayer, &QPushButton::clicked, this, &ContenuGalerie::reessayer);
  auto* boutons = new QHBoxLayout;
  boutons->setSpacing(8);
  boutons->addStretch(1);
  boutons->addWidget(reessayer);
  boutons->addWidget(new BoutonDiagnostic(contexte));
  boutons->addStretch(1);
  auto* blocErreur = new QVBoxLayout;
  blocErreur->setSpacing(10);
  blocErreur->addWidget(titreErreur);
  blocErreur->addWidget(texteErreur_);
  blocErreur->addSpacing(6);
  blocErreur->addLayout(boutons);
  erreur_ = pageCentree(blocErreur);

  texteVide_->setForegroundRole(QPalette::PlaceholderText);
  auto* blocVide = new QVBoxLayout;
  blocVide->setSpacing(10);
  blocVide->addWidget(titreVide_);
  blocVide->addWidget(texteVide_);
  vide_ = pageCentree(blocVide);

  // The cast gives the braced list a single element type, without which the loop would not
  // compile.
  for (QWidget* page : {chargement_, erreur_, vide_, static_cast<QWidget*>(grille_)}) pile_->addWidget(page);
  afficher(Vue::chargement, chargement_);
}

void ContenuGalerie::afficher(Vue vue, QWidget* page) {
  vue_ = vue;
  pile_->setCurrentWidget(page);
  // The pages join this parent after the frame does, and later siblings stack above earlier ones,
  // so the frame is raised again at each change of view.
  cadre_->raise();
}

void ContenuGalerie::montrerChargement() { afficher(Vue::chargement, chargement_); }

void ContenuGalerie::montrerErreur(const QString& erreur) {
  texteErreur_->setText(erreur);
  afficher(Vue::erreur, erreur_);
}

void ContenuGalerie::montrerVide(const QString& requete) {
  // Only the first-use hint has a title; for a query, the text alone says what was not found.
  titreVide_->setVisible(requete.isEmpty());
  if (requete.isEmpty()) {
    titreVide_->setText(QStringLiteral("Aucune capture pour l'instant"));
    texteVide_->setText(QStringLiteral("Capturez une zone, un écran ou une fenêtre depuis la barre ci-dessus,\n") +
                        raccourcisAffiches(bureauCourant()).phraseGalerie);
  } else {
    texteVide_->setText(texteAucuneCorrespondance(requete));
  }
  afficher(Vue::vide, vide_);
}

void ContenuGalerie::montrerGrille() { afficher(Vue::grille, grille_); }

// False as well while the content area itself is not on screen, since isVisible depends on the
// ancestors.
bool ContenuGalerie::surbrillanceDepot() const { return cadre_->isVisible(); }

void ContenuGalerie::dragEnterEvent(QDragEnterEvent* evenement) {
  // A drag without URLs is left unaccepted, so its moves and its drop are not sent here and the
  // frame stays hidden.
  if (!evenement->mimeData()->hasUrls()) return;
  evenement->acceptProposedAction();
  cadre_->setGeometry(rect());
  cadre_->show();
  cadre_->raise();
}

void ContenuGalerie::dragMoveEvent(QDragMoveEvent* evenement) { evenement->acceptProposedAction(); }

void ContenuGalerie::dragLeaveEvent(QDragLeaveEvent*) { cadre_->hide(); }

void ContenuGalerie::dropEvent(QDropEvent* evenement) {
  // Qt sends no leave event after a drop, so the frame has to be hidden here too.
  cadre_->hide();
  QStringList chemins;
  // The order of the drop is kept. A URL for the local file /tmp/a.png becomes that plain path,
  // while a web address keeps its full text, so receivers must expect both forms.
  for (const QUrl& adresse : evenement->mimeData()->urls())
    chemins << (adresse.isLocalFile() ? adresse.toLocalFile() : adresse.toString());
  evenement->acceptProposedAction();
  if (!chemins.isEmpty()) emit cheminsDeposes(chemins);
}

void ContenuGalerie::resizeEvent(QResizeEvent* evenement) {
  QWidget::resizeEvent(evenement);
  // No layout manages the frame, so it follows the area's size here, even in the middle of a drag.
  cadre_->setGeometry(rect());
}

}  // namespace quillax
