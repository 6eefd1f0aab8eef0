/*
 * Draws the column of tool buttons and ties it to the model's current tool. A click asks the model
 * for a tool, and the model's `change` signal rechecks the buttons, so the highlight follows
 * changes made elsewhere too. Both the icon table and `bouton()` index by the value of `Outil`,
 * which ties their order to that of `annotations::outils`.
 */
#include "ecrans/editeur/barre_outils.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include "apparence/theme.hpp"

namespace quillax {

using annotations::Outil;

namespace {

FabriqueIcone _icone(Outil outil) {
  // One icon per tool, in the order of the enum's values. The assertion below checks the count but
  // not the order: a tool inserted in the middle needs its icon at the same position.
  static constexpr FabriqueIcone icones[] = {
      iconeSelection,  iconeCrayon,     iconeLigne,      iconeFleche, iconeRectangle, iconeEllipse,
      iconeSurligneur, iconeTexte,      iconeNumero,     iconeFlou,   iconePixel,     iconeRecadrage,
  };
  static_assert(std::size(icones) == annotations::outils.size());
  return icones[static_cast<int>(outil)];
}

// A 24-pixel line in the text colour at 15 %, with 4 pixels above and below.
class SeparateurOutils : public QWidget {
 public:
  // Nine pixels high: 4 above, 1 for the line, 4 below.
  SeparateurOutils() { setFixedSize(24, 9); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(QRectF(0, 4, 24, 1), attenuee(palette().color(QPalette::WindowText), 0.15));
  }
};

}  // namespace

BoutonOutil::BoutonOutil(Outil outil, FabriqueIcone icone, QWidget* parent)
    : QAbstractButton(parent), outil_(outil), icone_(icone) {
  setFixedSize(34, 34);
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setToolTip(annotations::libelle(outil));
  setAccessibleName(annotations::libelle(outil));
}

void BoutonOutil::paintEvent(QPaintEvent*) {
  QPainter peintre(this);
  peintre.setRenderHint(QPainter::Antialiasing);
  const QColor primaire = palette().color(QPalette::Highlight);
  // Inset by half the 1.2 pen, so that the frame's outer edge falls on the button's edge instead
  // of being cut.
  const QRectF boite = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
  if (isChecked()) {
    peintre.setPen(QPen(primaire, 1.2));
    peintre.setBrush(attenuee(primaire, 0.16));
    peintre.drawRoundedRect(boite, 6, 6);
  } else if (underMouse()) {
    peintre.setPen(Qt::NoPen);
    peintre.setBrush(attenuee(palette().color(QPalette::WindowText), 0.06));
    peintre.drawRoundedRect(boite, 6, 6);
  }
  const QColor teinte = isChecked() ? primaire : attenuee(palette().color(QPalette::WindowText), 0.7);
  // Centres the 18-pixel icon in the 34-pixel button: (34 - 18) / 2 = 8.
  const QRect place(8, 8, 18, 18);
  icone_(teinte).paint(&peintre, place);
}

BarreOutils::BarreOutils(ModeleEditeur& modele, QWidget* parent) : QScrollArea(parent), modele_(modele) {
  setFixedWidth(46);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The column takes the height of the viewport when there is room, and the final stretch keeps
  // the buttons at the top.
  setWidgetResizable(true);
  auto* colonne = new QWidget;
  colonne->setAutoFillBackground(true);
  colonne->setBackgroundRole(QPalette::Window);
  auto* pile = new QVBoxLayout(colonne);
  pile->setContentsMargins(0, 6, 0, 6);
  pile->setSpacing(4);
  for (Outil outil : annotations::outils) {
    // A separator before each of these two tools is what splits the column into its groups.
    if (outil == Outil::flou || outil == Outil::recadrage) pile->addWidget(new SeparateurOutils, 0, Qt::AlignHCenter);
    auto* bouton = new BoutonOutil(outil, _icone(outil));
    boutons_.push_back(bouton);
    pile->addWidget(bouton, 0, Qt::AlignHCenter);
    connect(bouton, &QAbstractButton::clicked, this, [this, outil] { modele_.choisirOutil(outil); });
  }
  pile->addStretch(1);
  setWidget(colonne);
  const auto suivre = [this] {
    for (BoutonOutil* bouton : boutons_) bouton->setChecked(bouton->outil() == modele_.outil());
  };
  connect(&modele_, &ModeleEditeur::change, this, suivre);
  suivre();
}

// Correct as long as `annotations::outils` lists the tools in the order of their values, from
// zero; the index is not checked.
BoutonOutil* BarreOutils::bouton(Outil outil) const { return boutons_[static_cast<int>(outil)]; }

}  // namespace quillax
