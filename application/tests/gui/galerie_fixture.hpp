#pragma once

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "capture/service_capture.hpp"
#include "coquille/composition.hpp"
#include "ecrans/galerie/carte_capture.hpp"
#include "ecrans/galerie/galerie.hpp"
#include "moteur/superviseur.hpp"
#include "navigation/navigateur.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/fausse_fenetre.hpp"
#include "support/moteur.hpp"

namespace quillax::test {

// A gallery on its page stack against an engine at `adresse`, with a folder for files to
// import.
class FixtureGalerie : public testing::Test {
 protected:
  explicit FixtureGalerie(QString adresse, OptionsBackend options = {&horlogeSysteme(), [] { return QStringList{}; }})
      : api_(std::move(adresse)), backend_(api_, std::move(options)) {}
  // The thumbnails on their way end first: the client they resume in is the fixture's.
  void TearDown() override {
    if (galerie_)
      (void)QTest::qWaitFor([&] {
        for (CarteCapture* carte : galerie_->cartes())
          if (carte->etatVignette() == CarteCapture::EtatVignette::attente) return false;
        return true;
      }, 10000);
    navigateur_.reset();
  }

  Contexte contexte() { return {api_, backend_, capture_, fenetre_, *horlogeEcrans_}; }

  // Shows the gallery and waits for its first listing.
  EcranGalerie& ouvrir(QSize taille = {1000, 700}) {
    galerie_ = new EcranGalerie(contexte());
    navigateur_ = std::make_unique<Navigateur>(galerie_);
    QObject::connect(navigateur_.get(), &Navigateur::informe, [this](const QString& m) { messages_ << m; });
    QObject::connect(galerie_, &EcranGalerie::rafraichie, [this] { ++listages_; });
    navigateur_->resize(taille);
    navigateur_->show();
    EXPECT_TRUE(attendreListages(1));
    return *galerie_;
  }
  bool attendreListages(int n, int limiteMs = 10000) {
    return QTest::qWaitFor([&] { return listages_ >= n; }, limiteMs);
  }
  // Lists again and waits for the answer.
  void rafraichir() {
    const int avant = listages_;
    galerie_->_rafraichir();
    ASSERT_TRUE(attendreListages(avant + 1));
  }

  QString image(const QString& nom, QColor couleur = Qt::darkCyan, QSize taille = {320, 200}) const {
    QImage image(taille, QImage::Format_RGB32);
    image.fill(couleur);
    const QString chemin = QString::fromStdString((dossier_.chemin() / nom.toStdString()).string());
    image.save(chemin);
    return chemin;
  }

  ApiQuillax api_;
  Backend backend_;
  // The screens' clock; a test that drives its own sets it before `ouvrir`.
  Horloge* horlogeEcrans_ = &horlogeSysteme();
  FausseFenetre fenetre_;
  ServiceCapture capture_{api_, fenetre_, horlogeSysteme(), ecransCaptureReels()};
  DossierTemporaire dossier_;
  std::unique_ptr<Navigateur> navigateur_;
  EcranGalerie* galerie_ = nullptr;
  QStringList messages_;
  int listages_ = 0;
};

}  // namespace quillax::test
