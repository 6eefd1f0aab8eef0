/*
 * Builds the options row and keeps it in step with the editor's model. Discs, sliders and buttons
 * write to the model or call the crop callback; the model's `change` signal then brings
 * `_suivre()`, which rewrites the controls from the model's state. Sliders are set with their
 * signals blocked, so this return path does not write to the model again. `relierVue()` adds the
 * zoom button afterwards, at the place the constructor recorded for it.
 */
#include "ecrans/editeur/barre_options.hpp"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <cmath>

#include "apparence/theme.hpp"
#include "composants/boutons.hpp"
#include "composants/chip_technique.hpp"
#include "composants/texte_limite.hpp"
#include "ecrans/editeur/canvas_editeur.hpp"
#include "plateforme/raccourcis_affiches.hpp"

namespace quillax {

using annotations::Outil;

namespace {

// Sliders move by hundredths, so that their values are continuous to the eye.
constexpr int pas = 100;

QLabel* _etiquette(const QString& texte) {
  auto* etiquette = new QLabel(texte);
  etiquette->setFont(policeInterface(12));
  QPalette palette = etiquette->palette();
  palette.setColor(QPalette::WindowText, attenuee(palette.color(QPalette::WindowText), 0.7));
  etiquette->setPalette(palette);
  return etiquette;
}

// Bounds come in real units and become hundredths: 1 to 24 gives a range of 100 to 2400. Whoever
// reads the slider's value must divide it by `pas`.
QSlider* _curseur(double minimum, double maximum) {
  auto* curseur = new QSlider(Qt::Horizontal);
  curseur->setFixedWidth(130);
  curseur->setRange(int(minimum * pas), int(maximum * pas));
  // A click on the track moves by one whole unit, an arrow key by a tenth; a drag stays continuous.
  curseur->setPageStep(pas);
  curseur->setSingleStep(pas / 10);
  curseur->setCursor(Qt::PointingHandCursor);
  return curseur;
}

// Shows a value without announcing it. Unblocked, `setValue` would emit `valueChanged` and send
// the displayed figure, perhaps clamped or rounded, back to the model as if the user had chosen
// it.
void _montrer(QSlider* curseur, double valeur) {
  const QSignalBlocker bloque(curseur);
  curseur->setValue(int(std::lround(valeur * pas)));
}

}  // namespace

// Rounds to a tenth before formatting, then drops a zero decimal: 4.04 becomes "4.0" and then "4
// px", while 2.46 becomes "2,5 px". `QString::number` writes a point whatever the locale, so the
// replacement by a comma is dependable.
QString _texteEpaisseur(double epaisseur) {
  const double dixiemes = std::round(epaisseur * 10) / 10;
  QString texte = QString::number(dixiemes, 'f', 1);
  if (texte.endsWith(QLatin1String(".0"))) texte.chop(2);
  return texte.replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" px");
}

namespace {

QWidget* _rangee(std::initializer_list<QWidget*> elements) {
  auto* page = new QWidget;
  auto* rangee = new QHBoxLayout(page);
  rangee->setContentsMargins(0, 0, 0, 0);
  rangee->setSpacing(8);
  // The stretch comes before the elements and so pushes them to the right end.
  rangee->addStretch(1);
  for (QWidget* element : elements) rangee->addWidget(element, 0, Qt::AlignVCenter);
  return page;
}

}  // namespace

DisqueCouleur::DisqueCouleur(QRgb couleur, QWidget* parent) : QAbstractButton(parent), couleur_(couleur) {
  setFixedSize(22, 22);
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  // A disc has no text, so its colour's name, such as #d43a2f, is what assistive tools can read.
  setAccessibleName(QColor(couleur).name());
}

void DisqueCouleur::paintEvent(QPaintEvent*) {
  QPainter peintre(this);
  peintre.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) peintre.setOpacity(0.3);
  // The pen is centred on the outline, so the ellipse is inset by half its width to stay inside
  // the widget: a ring of 2.5 takes 1.25 from each side and leaves an ellipse 19.5 across.
  const double trait = isChecked() ? 2.5 : 1;
  const QColor bord = isChecked() ? palette().color(QPalette::Highlight)
                                  : attenuee(palette().color(QPalette::WindowText), 0.25);
  peintre.setPen(QPen(bord, trait));
  peintre.setBrush(QColor::fromRgba(couleur_));
  peintre.drawEllipse(QRectF(rect()).adjusted(trait / 2, trait / 2, -trait / 2, -trait / 2));
}

// Fills the row from left to right, then prepares the three pages of the right end, of which
// `_suivre()` shows one. The first `_suivre()` comes last because it needs the discs, the sliders
// and the pages in place.
BarreOptions::BarreOptions(ModeleEditeur& modele, std::function<void()> recadrer, QWidget* parent)
    : QWidget(parent),
      modele_(modele),
      epaisseur_(_curseur(1, 24)),
      valeurEpaisseur_(new QLabel),
      blocTaille_(new QWidget),
      taille_(_curseur(12, 96)),
      bout_(new QStackedWidget),
      dimensions_(new ChipTechnique({})),
      libelleOutil_(new ChipTechnique({})) {
  setFixedHeight(44);
  auto* rangee = new QHBoxLayout(this);
  rangee->setContentsMargins(12, 0, 12, 0);
  rangee->setSpacing(0);
  for (QRgb couleur : paletteEditeur) {
    auto* disque = new DisqueCouleur(couleur);
    disques_.push_back(disque);
    rangee->addWidget(disque, 0, Qt::AlignVCenter);
    rangee->addSpacing(6);
    connect(disque, &QAbstractButton::clicked, this, [this, couleur] { modele_.choisirCouleur(couleur); });
  }
  rangee->addSpacing(16);
  rangee->addWidget(_etiquette(QStringLiteral("Épaisseur")), 0, Qt::AlignVCenter);
  rangee->addSpacing(8);
  rangee->addWidget(epaisseur_, 0, Qt::AlignVCenter);
  rangee->addSpacing(6);
  valeurEpaisseur_->setFont(policeMono(11));
  // Room for the widest value, so that the bar does not shift as it changes.
  valeurEpaisseur_->setMinimumWidth(QFontMetrics(valeurEpaisseur_->font()).horizontalAdvance(_texteEpaisseur(23.5)));
  rangee->addWidget(valeurEpaisseur_, 0, Qt::AlignVCenter);
  connect(epaisseur_, &QSlider::valueChanged, this,
          [this](int valeur) { modele_.choisirEpaisseur(double(valeur) / pas); });

  auto* rangeeTaille = new QHBoxLayout(blocTaille_);
  // The 16-pixel gap belongs to the block and not to the row, so it disappears with the slider
  // when the block is hidden.
  rangeeTaille->setContentsMargins(16, 0, 0, 0);
  rangeeTaille->setSpacing(8);
  rangeeTaille->addWidget(_etiquette(QStringLiteral("Taille")), 0, Qt::AlignVCenter);
  rangeeTaille->addWidget(taille_, 0, Qt::AlignVCenter);
  rangee->addWidget(blocTaille_, 0, Qt::AlignVCenter);
  connect(taille_, &QSlider::valueChanged, this, [this](int valeur) { modele_.choisirTaille(double(valeur) / pas); });

  // Counted before the stretch is added: six discs with their gaps make 12 items, and the seven
  // that follow bring the index to 19. A zoom control inserted there lands after the sliders and
  // pushes the stretch to its right.
  indexZoom_ = rangee->count();
  rangee->addStretch(1);
  QPushButton* appliquer = bouton(Variante::plein, QStringLiteral("Recadrer"));
  QPushButton* annuler = bouton(Variante::contour, QStringLiteral("Annuler"));
  connect(appliquer, &QPushButton::clicked, this, [recadrer = std::move(recadrer)] {
    // An empty `std::function` throws when called, so a bar built without a callback ignores the
    // click.
    if (recadrer) recadrer();
  });
  connect(annuler, &QPushButton::clicked, this, [this] { modele_.annulerRecadrage(); });
  QPushButton* supprimer = bouton(Variante::contour, QStringLiteral("Supprimer l'élément"));
  connect(supprimer, &QPushButton::clicked, this, [this] { modele_.supprimerSelection(); });
  pageRecadrage_ = _rangee({dimensions_, appliquer, annuler});
  pageOutil_ = _rangee({libelleOutil_});
  // Cut with an ellipsis rather than widening the window at its smallest size.
  auto* compte = new TexteLimite(1);
  compte->setFont(policeInterface(12));
  QPalette paletteCompte = compte->palette();
  paletteCompte.setColor(QPalette::WindowText, attenuee(paletteCompte.color(QPalette::WindowText), 0.7));
  compte->setPalette(paletteCompte);
  compte->definirTexte(QStringLiteral("1 élément sélectionné"));
  // With no minimum width and an ignored size hint, the layout may shrink the text as far as it
  // needs.
  compte->setMinimumWidth(0);
  compte->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  pageSelection_ = _rangee({compte, supprimer});
  for (QWidget* page : {pageRecadrage_, pageOutil_, pageSelection_}) bout_->addWidget(page);
  bout_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  rangee->addWidget(bout_, 0, Qt::AlignVCenter);

  connect(&modele_, &ModeleEditeur::change, this, &BarreOptions::_suivre);
  _suivre();
}

// Call it once, after construction: each call creates another button and inserts it in the row.
// The canvas must outlive the menu's use, since both the menu and the label talk to it directly.
void BarreOptions::relierVue(CanvasEditeur* canvas) {
  zoom_ = new QToolButton;
  zoom_->setProperty("variante", QStringLiteral("zoom"));
  zoom_->setFont(policeMono(11));
  zoom_->setPopupMode(QToolButton::InstantPopup);
  zoom_->setCursor(Qt::PointingHandCursor);
  const Bureau bureau = bureauCourant();
  zoom_->setToolTip(QStringLiteral("Zoom: %1 ou molette avec %2, %3 ajuste, %4 à 100 %")
                        .arg(raccourciCommande(bureau, QStringLiteral("+")),
                             nomCommande(bureau),
                             raccourciCommande(bureau, QStringLiteral("0")),
                             raccourciCommande(bureau, QStringLiteral("1"))));
  auto* menu = new QMenu(zoom_);
  connect(menu->addAction(QStringLiteral("100 %")), &QAction::triggered, canvas, &CanvasEditeur::centPourCent);
  connect(menu->addAction(QStringLiteral("Ajuster")), &QAction::triggered, canvas, &CanvasEditeur::ajusterVue);
  zoom_->setMenu(menu);
  // The button is the connection's context, so the updates stop when it is destroyed. The direct
  // call below fills the label before the view first changes.
  const auto suivre = [this, canvas] { zoom_->setText(QStringLiteral("%1 %").arg(std::lround(canvas->pourcentage()))); };
  connect(canvas, &CanvasEditeur::vueChangee, zoom_, suivre);
  suivre();
  if (auto* rangee = qobject_cast<QHBoxLayout*>(layout())) {
    // With an index of 19, the gap goes to 19 and the button to 20.
    rangee->insertSpacing(indexZoom_, 8);
    rangee->insertWidget(indexZoom_ + 1, zoom_, 0, Qt::AlignVCenter);
  }
}

// Rewrites the whole bar from the model at each change, keeping no state of its own; a new control
// that mirrors the model belongs here.
void BarreOptions::_suivre() {
  // Masks and the crop draw no colour: their discs say so rather than do nothing.
  const Outil outil = modele_.outil();
  // With an object selected the discs stay enabled whatever the tool is.
  const bool sansCouleur =
      !modele_.selection() && (outil == Outil::flou || outil == Outil::pixel || outil == Outil::recadrage);
  for (DisqueCouleur* disque : disques_) {
    disque->setChecked(disque->couleur() == modele_.couleur());
    disque->setEnabled(!sansCouleur);
    disque->setToolTip(sansCouleur ? QStringLiteral("Cet outil ne dessine pas de couleur.") : QString());
  }
  // The selected object's own width, else the one new objects get.
  const double epaisseur = modele_.selection() ? modele_.selection()->epaisseur : modele_.epaisseur();
  // The slider is clamped to its range but the label is not: an object 30 wide shows the slider at
  // 24 beside "30 px", and its width stays untouched.
  _montrer(epaisseur_, std::clamp(epaisseur, 1.0, 24.0));
  valeurEpaisseur_->setText(_texteEpaisseur(epaisseur));
  _montrer(taille_, std::clamp(modele_.taille(), 12.0, 96.0));
  blocTaille_->setVisible(modele_.outil() == Outil::texte || modele_.outil() == Outil::numero);

  const std::optional<QRectF>& recadrage = modele_.recadrage();
  // The crop page wins over the two others once both sides reach the minimum. The rectangle may
  // still be drawn backwards, so sizes are taken as absolute values: -300 by 200 reads "300x200".
  // A smaller rectangle falls through to the tool or selection page.
  if (recadrage && std::abs(recadrage->width()) >= ModeleEditeur::cotePlusPetitRecadrage &&
      std::abs(recadrage->height()) >= ModeleEditeur::cotePlusPetitRecadrage) {
    dimensions_->definirTexte(QStringLiteral("%1x%2")
                                  .arg(std::lround(std::abs(recadrage->width())))
                                  .arg(std::lround(std::abs(recadrage->height()))));
    bout_->setCurrentWidget(pageRecadrage_);
  } else if (!modele_.selection()) {
    libelleOutil_->definirTexte(annotations::libelle(modele_.outil()));
    bout_->setCurrentWidget(pageOutil_);
  } else {
    bout_->setCurrentWidget(pageSelection_);
  }
}

}  // namespace quillax
