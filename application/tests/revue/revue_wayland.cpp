// The settings' rows that only a Wayland session shows, on a page of the settings' width: the
// desktop's permission with "Autoriser de nouveau", and the global shortcuts, with the keys
// the desktop's portal gave (KWin) and with the command lines to bind where no portal binds
// them (GNOME 43, sway). The review runs under X11, where the settings screen leaves them out.
#include <QScrollArea>
#include <QVBoxLayout>

#include "ecrans/commun/lignes_reglages.hpp"
#include "ecrans/reglages/ligne_raccourci.hpp"
#include "ecrans/reglages/ligne_refus_bureau.hpp"
#include "plateforme/raccourcis_portail.hpp"
#include "revue/revue.hpp"

namespace quillax::revue {

namespace {

// As the settings screen lays its sections out.
constexpr int MARGE_COTES = 24;

void photographierPage(Revue& revue, ApiQuillax& api, const QString& nom, QSize taille) {
  const RaccourcisAffiches raccourcis = raccourcisAffiches(Bureau::Wayland);
  QScrollArea page;
  page.setWidgetResizable(true);
  page.setFrameShape(QFrame::NoFrame);
  auto* corps = new QWidget;
  auto* pile = new QVBoxLayout(corps);
  pile->setContentsMargins(MARGE_COTES, 20, MARGE_COTES, 24);
  pile->setSpacing(0);
  pile->addWidget(sectionReglages(QStringLiteral("Autorisation du bureau"), {new LigneRefusBureau(api)}));
  pile->addWidget(sectionReglages(
      QStringLiteral("Raccourcis globaux"),
      {new LigneRaccourci(QStringLiteral("Capturer une zone"), QStringLiteral("capture-zone"), raccourcis.zone,
                          Bureau::Wayland),
       new LigneRaccourci(QStringLiteral("Capturer l'écran"), QStringLiteral("capture-ecran"), raccourcis.plein,
                          Bureau::Wayland),
       new LigneRaccourci(QStringLiteral("Capturer une fenêtre"), QStringLiteral("capture-fenetre"),
                          raccourcis.fenetre, Bureau::Wayland),
       new LigneRaccourci(QStringLiteral("Copier le texte d'une zone"), QStringLiteral("texte-zone"), raccourcis.texte,
                          Bureau::Wayland),
       new LigneRaccourci(QStringLiteral("Capturer avec défilement"), QStringLiteral("capture-defilement"),
                          raccourcis.defilement, Bureau::Wayland)}));
  pile->addStretch(1);
  page.setWidget(corps);
  page.resize(taille);
  page.show();
  patienter(100);
  revue.photographier(page, nom);
}

}  // namespace

void revueReglagesWayland(Revue& revue, int port) {
  ApiQuillax api(QStringLiteral("http://127.0.0.1:%1").arg(port));
  for (const auto& [nom, theme] : THEMES) {
    revue.choisirTheme(nom, theme());
    for (const auto& [taille, suffixe] : TAILLES) {
      // No portal binds them: the command lines to bind.
      declencheursBureau().definir(std::nullopt);
      photographierPage(revue, api, QStringLiteral("reglages-wayland-commandes") + suffixe, taille);
      // KWin's portal: the keys it gave, one left without any.
      declencheursBureau().definir(std::map<QString, QString>{{QStringLiteral("capture-ecran"), QStringLiteral("Meta+Alt+1")},
                                                              {QStringLiteral("capture-zone"), QStringLiteral("Meta+Alt+2")},
                                                              {QStringLiteral("capture-fenetre"), QStringLiteral("Meta+Alt+3")},
                                                              {QStringLiteral("texte-zone"), QStringLiteral("Meta+Alt+4")},
                                                              {QStringLiteral("capture-defilement"), QString()}});
      photographierPage(revue, api, QStringLiteral("reglages-wayland-portail") + suffixe, taille);
    }
  }
  declencheursBureau().definir(std::nullopt);
}

}  // namespace quillax::revue
