/*
 * Lays out tiles in equal columns inside a scroll area and reports those that come into view. The
 * column count follows from the width, and the height from the count, so the grid only scrolls
 * vertically. Placement, scrolling and showing all lead to verifierVue, which compares the tiles
 * now in view with those of the previous check and signals the newcomers.
 */
#include "composants/grille_tuiles.hpp"

#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace quillax {

DispositionTuiles::DispositionTuiles(int largeurMax, int hauteur, int ecart, QWidget* parent)
    : QLayout(parent), largeurMax_(largeurMax), hauteur_(hauteur), ecart_(ecart) {
  setContentsMargins(0, 0, 0, 0);
}

DispositionTuiles::~DispositionTuiles() {
  while (QLayoutItem* element = takeAt(0)) delete element;
}

QLayoutItem* DispositionTuiles::takeAt(int indice) {
  return indice >= 0 && indice < elements_.size() ? elements_.takeAt(indice) : nullptr;
}

int DispositionTuiles::colonnesPour(int largeur) const {
  // The fewest columns whose tiles, gaps taken out, are no wider than the maximum.
  const double colonnes = std::ceil(double(largeur + ecart_) / double(largeurMax_ + ecart_));
  // For a width of 1000, a maximum of 300 and a gap of 10, 1010 / 310 rounds up to 4 columns of
  // 242.5; three would be 326.7 wide. The minimum of 1 keeps callers from dividing by zero when
  // the width is tiny.
  return std::max(1, static_cast<int>(colonnes));
}

int DispositionTuiles::heightForWidth(int largeur) const {
  const QMargins marges = contentsMargins();
  const int colonnes = colonnesPour(largeur - marges.left() - marges.right());
  // Rounds up: 9 tiles in 4 columns need 3 rows.
  const int lignes = (static_cast<int>(elements_.size()) + colonnes - 1) / colonnes;
  // Without tiles the sum would be minus one gap, hence the lower bound of 0.
  return marges.top() + marges.bottom() + std::max(0, lignes * hauteur_ + (lignes - 1) * ecart_);
}

QSize DispositionTuiles::minimumSize() const {
  const QMargins marges = contentsMargins();
  return {marges.left() + marges.right() + 1, marges.top() + marges.bottom() + (elements_.isEmpty() ? 0 : hauteur_)};
}

void DispositionTuiles::setGeometry(const QRect& zone) {
  QLayout::setGeometry(zone);
  const QRect interieur = zone.marginsRemoved(contentsMargins());
  const int colonnes = colonnesPour(interieur.width());
  const double largeur = double(interieur.width() - (colonnes - 1) * ecart_) / colonnes;
  for (int i = 0; i < elements_.size(); ++i) {
    const int colonne = i % colonnes, ligne = i / colonnes;
    // Rounded edges rather than rounded widths, so that the row ends exactly at the edge.
    const int gauche = static_cast<int>(std::lround(colonne * (largeur + ecart_)));
    // With tiles of 242.5 and a gap of 10, the first runs from 0 to 243 and the second from 253 to
    // 495; the fourth ends at exactly 1000.
    const int droite = static_cast<int>(std::lround(colonne * (largeur + ecart_) + largeur));
    elements_[i]->setGeometry(
        QRect(interieur.left() + gauche, interieur.top() + ligne * (hauteur_ + ecart_), droite - gauche, hauteur_));
  }
  if (apresDisposition_) apresDisposition_();
}

GrilleTuiles::GrilleTuiles(int largeurMax, int hauteur, int ecart, int marge, QWidget* parent)
    : QScrollArea(parent), contenu_(new QWidget), disposition_(new DispositionTuiles(largeurMax, hauteur, ecart)) {
  disposition_->setContentsMargins(marge, marge, marge, marge);
  contenu_->setLayout(disposition_);
  contenu_->setAutoFillBackground(false);
  setWidget(contenu_);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  // A resize can bring tiles into view without moving the scroll bar, so placement triggers the
  // check as well.
  disposition_->apresDisposition([this] { verifierVue(); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &GrilleTuiles::verifierVue);
}

void GrilleTuiles::ajouter(QWidget* tuile) { disposition_->addWidget(tuile); }

void GrilleTuiles::vider() {
  enVue_.clear();
  while (QLayoutItem* element = disposition_->takeAt(0)) {
    delete element->widget();
    delete element;
  }
}

void GrilleTuiles::definirTuiles(const QList<QWidget*>& tuiles) {
  const QSet<QWidget*> gardees(tuiles.begin(), tuiles.end());
  while (QLayoutItem* element = disposition_->takeAt(0)) {
    // Deletion waits for the event loop, so a dropped tile whose own signal led here is not
    // destroyed during its call. vider deletes at once.
    if (!gardees.contains(element->widget())) element->widget()->deleteLater();
    // Only the wrapper goes; a kept tile gets a new one below.
    delete element;
  }
  for (QWidget* tuile : tuiles) {
    // Changing the parent hides a widget, so tiles already here skip it and new ones rely on the
    // show() below.
    if (tuile->parentWidget() != contenu_) tuile->setParent(contenu_);
    disposition_->addItem(new QWidgetItem(tuile));
    tuile->show();
  }
  disposition_->invalidate();
  contenu_->updateGeometry();
  // Tiles moved into view, or new ones, are told once they have their place.
  QTimer::singleShot(0, this, &GrilleTuiles::verifierVue);
}

QList<QWidget*> GrilleTuiles::tuiles() const {
  QList<QWidget*> resultat;
  for (int i = 0; i < disposition_->count(); ++i) resultat << disposition_->itemAt(i)->widget();
  return resultat;
}

int GrilleTuiles::colonnes() const {
  const QMargins marges = disposition_->contentsMargins();
  return disposition_->colonnesPour(contenu_->width() - marges.left() - marges.right());
}

bool GrilleTuiles::enVue(const QWidget* tuile) const {
  // Scrolling by 400 puts the content at y = -400, so the visible part starts at 400 in the tiles'
  // coordinates.
  return tuile->geometry().intersects(QRect(-contenu_->pos(), viewport()->size()));
}

void GrilleTuiles::showEvent(QShowEvent* evenement) {
  QScrollArea::showEvent(evenement);
  // From the event loop: the tiles are placed once the pending layout requests have run.
  QTimer::singleShot(0, this, &GrilleTuiles::verifierVue);
}

void GrilleTuiles::verifierVue() {
  // The previous list is kept while hidden, so tiles still in view when the grid returns are not
  // announced again.
  if (!isVisible()) return;
  // Pointers to deleted tiles turn null, so a new tile at a reused address is not taken for an old
  // one.
  QList<QPointer<QWidget>> avant = std::move(enVue_);
  enVue_.clear();
  for (QWidget* tuile : tuiles()) {
    if (!tuile->isVisible() || !enVue(tuile)) continue;
    enVue_ << tuile;
    if (!avant.contains(tuile)) emit tuileEnVue(tuile);
  }
}

}  // namespace quillax
