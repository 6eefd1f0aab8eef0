/*
 * Builds a fixed column: title bar, separator, a row of three capture buttons, separator, then
 * empty space. Each button passes its click straight to the capture service, and the screen keeps
 * no state of its own.
 */
#include "ecrans/galerie.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "composants/barre_titre.hpp"
#include "composants/boutons.hpp"
#include "composants/icones.hpp"
#include "composants/separateur.hpp"
#include "service_capture.hpp"
#include "theme_qt.hpp"

namespace quillax {

namespace {

QPushButton* boutonCapture(Variante variante, const QString& texte, FabriqueIcone icone) {
  QPushButton* b = bouton(variante, texte);
  const Theme& theme = themeCourant();
  // The colour is taken from the theme current at creation, matching the button's own fill: one
  // for the filled variant, another for the rest.
  b->setIcon(icone(variante == Variante::plein ? theme.surPrimaire : theme.surSecondaireConteneur));
  return b;
}

}  // namespace

EcranGalerie::EcranGalerie(Contexte contexte, QWidget* parent) : QWidget(parent) {
  // The click handlers keep this reference after the constructor returns, so the service must
  // outlive the buttons.
  ServiceCapture& capture = contexte.capture;
  auto* barre = new QWidget;
  auto* rangee = new QHBoxLayout(barre);
  rangee->setContentsMargins(16, 10, 16, 10);
  rangee->setSpacing(8);
  QPushButton* zone = boutonCapture(Variante::plein, QStringLiteral("Zone"), iconeRecadrage);
  QPushButton* plein = boutonCapture(Variante::tonal, QStringLiteral("Plein écran"), iconeEcran);
  QPushButton* fenetre = boutonCapture(Variante::tonal, QStringLiteral("Fenêtre"), iconeFenetre);
  connect(zone, &QPushButton::clicked, this, [&capture] { capture.capturerZone(); });
  connect(plein, &QPushButton::clicked, this, [&capture] { capture.capturerPlein(); });
  connect(fenetre, &QPushButton::clicked, this, [&capture] { capture.capturerFenetre(); });
  for (QPushButton* b : {zone, plein, fenetre}) rangee->addWidget(b);
  // Takes the spare width, so the buttons stay together on the left.
  rangee->addStretch(1);

  auto* pile = new QVBoxLayout(this);
  pile->setContentsMargins(0, 0, 0, 0);
  pile->setSpacing(0);
  pile->addWidget(new BarreTitre(QStringLiteral("Quillax"), QStringLiteral("capture d'écran souveraine")));
  pile->addWidget(new Separateur);
  pile->addWidget(barre);
  pile->addWidget(new Separateur);
  // Takes the remaining height and holds the bars at the top.
  pile->addStretch(1);
}

}  // namespace quillax
