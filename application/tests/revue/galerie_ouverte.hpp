/*
 * Opens a gallery page in a window of its own, pointed at an engine on the local machine, and
 * holds back until the page is fit to be pictured. The constructor counts the page's refresh
 * signals in `listages`; a caller that sets off another listing waits for `listages + 1` before
 * its picture. The settings page is stacked over the gallery in the same window.
 */
#pragma once

// A gallery window over the real engine, for the screens that open over it.
#include <QTest>
#include <memory>

#include "capture/service_capture.hpp"
#include "composants/grille_tuiles.hpp"
#include "coquille/composition.hpp"
#include "ecrans/galerie/carte_capture.hpp"
#include "ecrans/galerie/contenu_galerie.hpp"
#include "ecrans/galerie/galerie.hpp"
#include "ecrans/reglages/reglages.hpp"
#include "moteur/superviseur.hpp"
#include "navigation/navigateur.hpp"
#include "revue/revue.hpp"
#include "support/fausse_fenetre.hpp"

namespace quillax::revue {

// A gallery over the engine at `port`, in its own page stack, its first listing shown.
struct Galerie {
  explicit Galerie(int port, QSize taille) : api(QStringLiteral("http://127.0.0.1:%1").arg(port)) {
    galerie = new EcranGalerie({api, backend, capture, fenetre});
    navigateur = std::make_unique<Navigateur>(galerie);
    QObject::connect(galerie, &EcranGalerie::rafraichie, [this] { ++listages; });
    navigateur->resize(taille);
    navigateur->show();
    attendreListages(1);
  }
  // Both waits stop after 15 s and drop their result, so a gallery without an engine still gets
  // its picture.
  void attendreListages(int n) {
    (void)QTest::qWaitFor([&] { return listages >= n; }, 15000);
    (void)QTest::qWaitFor([&] {
      for (CarteCapture* carte : galerie->cartes())
        if (galerie->contenu()->grille()->enVue(carte) && carte->etatVignette() == CarteCapture::EtatVignette::attente)
          return false;
      return true;
    }, 15000);
  }
  EcranReglages* ouvrirReglages() {
    auto* reglages = new EcranReglages({api, backend, capture, fenetre});
    navigateur->empiler(reglages);
    patienter(800);
    return reglages;
  }

  // Declaration order matters: `api` and `fenetre` exist before what is built from them, and the
  // window goes before the services its pages received.
  ApiQuillax api;
  Backend backend{api, {&horlogeSysteme(), [] { return QStringList{}; }}};
  test::FausseFenetre fenetre;
  ServiceCapture capture{api, fenetre, horlogeSysteme(), ecransCaptureReels()};
  EcranGalerie* galerie;
  std::unique_ptr<Navigateur> navigateur;
  int listages = 0;
};

}  // namespace quillax::revue
