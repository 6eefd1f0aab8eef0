/*
 * Checks the diagnostic at three levels: the facts collected from the engine, the text built from
 * them, and the button that puts this text on the clipboard. A test server gives known answers,
 * which a test can replace to make one request fail, while a client on a port with no listener
 * stands for a silent engine. The collection turns a failure into an absent fact instead of
 * throwing.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "capture/service_capture.hpp"
#include "coquille/composition.hpp"
#include "ecrans/commun/bouton_diagnostic.hpp"
#include "moteur/diagnostic.hpp"
#include "navigation/navigateur.hpp"
#include "noyau/version.hpp"
#include "support/attente.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/fausse_fenetre.hpp"
#include "support/moteur.hpp"
#include "support/serveur_test.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using test::attendre;

class Diagnostic : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(env_.donnees());
    serveur_.repondre("GET", "/api/sante", 200,
                      R"({"ok":true,"nom":"Quillax","version":")" + VERSION_APPLICATION.toStdString() +
                          R"(","plateforme":"linux"})");
    serveur_.repondre("GET", "/api/autorisations", 200, R"({"ecran":true})");
    serveur_.repondre("GET", "/api/ecrans", 200,
                      R"({"ecrans":[{"id":0,"largeur":3200,"hauteur":1080},{"id":1,"largeur":1920,"hauteur":1080}]})");
    serveur_.repondre("GET", "/api/captures", 200, R"({"captures":[{"id":1,"uuid":"a"},{"id":2,"uuid":"b"}]})");
    // The token is there to be kept out: the report test looks for its value and must not find it.
    serveur_.repondre("GET", "/api/reglages", 200, R"({"theme":"sombre","copie_auto":"1","cirrano_jeton":"secret"})");
  }

  test::EnvironnementIsole env_;
  test::ServeurTest serveur_;
  ApiQuillax api_{serveur_.adresse()};
  Backend backend_{api_, {&horlogeSysteme(), [] { return QStringList{}; }}};
  test::FausseFenetre fenetre_;
  ServiceCapture capture_{api_, fenetre_, horlogeSysteme(), ecransCaptureReels()};
};

TEST_F(Diagnostic, CollecteTousLesFaitsDuMoteur) {
  // The stream is a temporary, closed at the end of this statement, so the line is on disk before
  // the collection reads it.
  std::ofstream(env_.donnees() / "app.log") << "2024-05-01T09:00:00.000  première\n";
  const DonneesDiagnostic d = attendre(collecter(api_, backend_));
  EXPECT_TRUE(d.santeMoteur.has_value());
  // Two fields tell a refusal from an unknown permission: after a failed request the first one is
  // false.
  EXPECT_TRUE(d.autorisationConnue);
  EXPECT_EQ(d.autorisation, true);
  ASSERT_TRUE(d.ecrans.has_value());
  EXPECT_EQ(d.ecrans->size(), 2u);
  EXPECT_EQ(d.nombreCaptures, 2);
  EXPECT_EQ(d.reglages->value("theme"), "sombre");
  EXPECT_EQ(d.lignesJournal, QStringList{"2024-05-01T09:00:00.000  première"});
  EXPECT_FALSE(d.processusVivant);
  EXPECT_TRUE(d.systeme.startsWith("linux "));
  EXPECT_FALSE(d.plateforme.isEmpty());
  // The fourth request must be the list of captures, so a new request placed before it moves this
  // index. The target keeps the query, unlike the path the answer was registered under.
  EXPECT_EQ(serveur_.requetes()[3].cible, "/api/captures?limite=1000");

  const QString texte = attendre(construireDiagnostic(api_, backend_));
  // Two screens are collected but the report counts one: the entry with id 0 is left out, and id 1
  // gives "Écran 1 1920x1080".
  EXPECT_TRUE(texte.contains("\nÉcrans: 1 · Écran 1 1920x1080\n"));
  EXPECT_TRUE(texte.contains("\nCaptures dans l'historique: 2\n"));
  // The stored "1" reads "oui", and the export folder, absent from the answer, reads "par défaut".
  EXPECT_TRUE(texte.contains("thème=sombre, copie automatique=oui, dossier d'export=par défaut, Cirrano=désactivé"));
  EXPECT_FALSE(texte.contains("secret"));
}

TEST_F(Diagnostic, ChaqueEchecNeRetireQueSaLigne) {
  // These replace two of the answers from SetUp. The captures and the settings must still be
  // collected.
  serveur_.repondre("GET", "/api/ecrans", 500, R"({"erreur":"X11 absent"})");
  serveur_.repondre("GET", "/api/autorisations", 401, "{}");
  const DonneesDiagnostic d = attendre(collecter(api_, backend_));
  EXPECT_FALSE(d.autorisationConnue);
  EXPECT_FALSE(d.ecrans.has_value());
  EXPECT_EQ(d.nombreCaptures, 2);
  EXPECT_TRUE(d.reglages.has_value());
}

TEST_F(Diagnostic, MoteurMuetNInterrogeRienDAutre) {
  ApiQuillax ferme(QStringLiteral("http://127.0.0.1:%1").arg(test::port_libre()));
  const DonneesDiagnostic d = attendre(collecter(ferme, backend_));
  EXPECT_FALSE(d.santeMoteur.has_value());
  EXPECT_FALSE(d.ecrans.has_value());
  EXPECT_FALSE(d.reglages.has_value());
  EXPECT_TRUE(d.lignesJournal.isEmpty());
}

TEST_F(Diagnostic, LeDetailDUnEchecReseauVaAuRapport) {
  ApiQuillax ferme(QStringLiteral("http://127.0.0.1:%1").arg(test::port_libre()));
  // This call is made for its failure: the report built next must quote its path and cause,
  // although the diagnostic itself does not ask for the windows.
  EXPECT_THROW(attendre(ferme.fenetres()), ErreurReseau);
  const QString texte = attendre(construireDiagnostic(ferme, backend_));
  EXPECT_TRUE(texte.contains("/api/fenetres: Connection refused")) << texte.toStdString();
}

TEST_F(Diagnostic, BoutonCopieEtPrevient) {
  auto* bouton = new BoutonDiagnostic({api_, backend_, capture_, fenetre_});
  Navigateur navigateur(bouton);
  navigateur.resize(800, 600);
  navigateur.show();
  // An older notice and an empty clipboard make sure that what is read at the end comes from this
  // click.
  navigateur.informer(QStringLiteral("ancienne"));
  QGuiApplication::clipboard()->clear();
  EXPECT_EQ(bouton->text(), "Copier le diagnostic");

  QTest::mouseClick(bouton, Qt::LeftButton);
  // The busy state is set by the click itself, before the event loop runs, and the disabled button
  // refuses a second copy meanwhile.
  EXPECT_TRUE(bouton->copieEnCours());
  EXPECT_EQ(bouton->text(), "Copie…");
  EXPECT_FALSE(bouton->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bouton->copieEnCours(); }, 10000));
  EXPECT_EQ(bouton->text(), "Copier le diagnostic");
  EXPECT_TRUE(bouton->isEnabled());
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("Quillax · diagnostic\nGénéré le "));
  EXPECT_EQ(navigateur.notificationAffichee(), "Diagnostic copié. Collez-le dans votre message d'aide.");
}

}  // namespace
}  // namespace quillax
