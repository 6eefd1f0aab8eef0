// The supervisor with a stand-in engine: back-off series, give-up, closed series, stops
// that schedule nothing, shared starts, the temporary folder and the output rules.
#include <signal.h>

#include <QProcessEnvironment>

#include "support/supervision.hpp"

namespace quillax {
namespace {

using test::attendre;
using test::VariableTemporaire;
namespace fs = std::filesystem;

class SupervisionRelance : public test::Supervision {
 protected:
  void SetUp() override {
    Supervision::SetUp();
    installer(QUILLAX_FAUX_MOTEUR);
  }
  QStringList relances() const { return journal().filter(QStringLiteral("moteur: relance dans ")); }
  // Lets every timer of the clock started so far, and one of `duree`, run out.
  void laisserPasser(std::chrono::milliseconds duree) { attendre(horloge_.pause(duree)); }
  void sortir(int code) { httplib::Client("127.0.0.1", port_).Get("/sortir/" + std::to_string(code)); }
};

TEST(SerieClose, CentVingtSecondes) {
  const QDateTime debut(QDate(2024, 5, 1), QTime(9, 0));
  EXPECT_FALSE(Backend::serieClose(std::nullopt, debut));
  EXPECT_FALSE(Backend::serieClose(debut, debut.addMSecs(119999)));
  EXPECT_TRUE(Backend::serieClose(debut, debut.addSecs(120)));
  EXPECT_TRUE(Backend::serieClose(debut, debut.addSecs(180)));
}

TEST_F(SupervisionRelance, SerieDeRelancesPuisAbandon) {
  VariableTemporaire sorties("FAUX_SORTIES", "100");
  VariableTemporaire code("FAUX_CODE", "1");
  Backend& b = backend();
  EXPECT_TRUE(attendre(b.demarrer()));
  ASSERT_TRUE(bientot([&] { return compter(QStringLiteral("moteur: relance abandonnée après 5 essais")) == 1; }));

  EXPECT_EQ(relances(), (QStringList{"moteur: relance dans 1 s (essai 1)", "moteur: relance dans 5 s (essai 2)",
                                     "moteur: relance dans 15 s (essai 3)", "moteur: relance dans 60 s (essai 4)",
                                     "moteur: relance dans 60 s (essai 5)"}));
  EXPECT_EQ(compter(QStringLiteral("moteur terminé de lui-même, code 1")), 6);
  EXPECT_EQ(compter(QStringLiteral("moteur relancé")), 5);
  EXPECT_EQ(b.derniereErreur(), "Le moteur de capture s'arrête à chaque lancement (code 1). Copiez le diagnostic puis "
                                "relancez Quillax.");
  EXPECT_EQ(b.demarrages(), 6);
  EXPECT_EQ(lancements().size(), 6);
  EXPECT_EQ(b.codeSortie(), 1);
  EXPECT_TRUE(b.termineLe().has_value());
  EXPECT_EQ(b.processus(), nullptr);

  // Started again by the user, it dies within the series: no automatic restart.
  EXPECT_TRUE(attendre(b.demarrer()));
  ASSERT_TRUE(bientot([&] { return compter(QStringLiteral("moteur: relance abandonnée après 5 essais")) == 2; }));
  EXPECT_EQ(relances().size(), 5);
  EXPECT_EQ(lancements().size(), 7);
}

TEST_F(SupervisionRelance, TexteDeRelanceAvecLeCode) {
  VariableTemporaire sorties("FAUX_SORTIES", "1");
  VariableTemporaire code("FAUX_CODE", "3");
  Backend& b = backend();
  EXPECT_TRUE(attendre(b.demarrer()));
  ASSERT_TRUE(bientot([&] { return compter(QStringLiteral("moteur relancé")) == 1; }));
  EXPECT_EQ(compter(QStringLiteral("moteur terminé de lui-même, code 3")), 1);
  EXPECT_EQ(b.derniereErreur(), std::nullopt) << "effacé par le démarrage réussi";
  EXPECT_EQ(b.demarrages(), 2);
}

TEST_F(SupervisionRelance, UneLongueVieFermeLaSerie) {
  VariableTemporaire sorties("FAUX_SORTIES", "2");
  Backend& b = backend();
  EXPECT_TRUE(attendre(b.demarrer()));
  ASSERT_TRUE(bientot([&] { return b.demarrages() == 3 && b.processus(); }));
  EXPECT_EQ(relances().last(), "moteur: relance dans 5 s (essai 2)");

  horloge_.avancer(std::chrono::minutes(3));
  sortir(1);
  ASSERT_TRUE(bientot([&] { return b.demarrages() == 4; }));
  EXPECT_EQ(relances().last(), "moteur: relance dans 1 s (essai 1)");
}

TEST_F(SupervisionRelance, ArreterNePlanifieRien) {
  Backend& b = backend();
  ASSERT_TRUE(attendre(b.demarrer()));
  QPointer<QProcess> processus = b.processus();
  b.arreter();
  ASSERT_TRUE(bientot([&] { return processus.isNull(); }));
  laisserPasser(GRACE_FIN);
  laisserPasser(std::chrono::seconds(DELAIS_RELANCE[0]));
  EXPECT_EQ(lancements().size(), 1);
  EXPECT_EQ(relances().size(), 0);
  EXPECT_EQ(b.demarrages(), 1);
  EXPECT_EQ(b.codeSortie(), std::nullopt);
}

TEST_F(SupervisionRelance, MoteurMuetAbandonneSansRelance) {
  VariableTemporaire muet("FAUX_MUET", "");
  Backend& b = backend();
  EXPECT_FALSE(attendre(b.demarrer()));
  EXPECT_EQ(b.derniereErreur(), "Le backend ne répond pas après lancement.");
  EXPECT_EQ(b.processus(), nullptr);
  const pid_t pid = lancements().value(0).section(' ', 0, 0).toInt();
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(bientot([&] { return kill(pid, 0) != 0; })) << "tué après l'attente";
  laisserPasser(GRACE_FIN);
  laisserPasser(std::chrono::seconds(DELAIS_RELANCE[0]));
  EXPECT_EQ(lancements().size(), 1);
  EXPECT_EQ(relances().size(), 0);
}

TEST_F(SupervisionRelance, ArretPendantLAttente) {
  VariableTemporaire muet("FAUX_MUET", "3");
  Backend& b = backend();
  EXPECT_FALSE(attendre(b.demarrer()));
  EXPECT_EQ(b.derniereErreur(), "Le moteur de capture s'est arrêté au démarrage.");
  laisserPasser(GRACE_FIN);
  laisserPasser(std::chrono::seconds(DELAIS_RELANCE[0]));
  EXPECT_EQ(lancements().size(), 1);
  EXPECT_EQ(relances().size(), 0);
}

TEST_F(SupervisionRelance, DeuxDemarragesSimultanesUnSeulProcessus) {
  Backend& b = backend();
  Tache<bool> premier = b.demarrer();
  Tache<bool> second = b.demarrer();
  EXPECT_TRUE(attendre(premier));
  EXPECT_TRUE(attendre(second));
  EXPECT_EQ(lancements().size(), 1);
  EXPECT_EQ(b.demarrages(), 1);
  EXPECT_TRUE(attendre(b.demarrer())) << "un appel plus tard trouve le moteur en route";
  EXPECT_EQ(lancements().size(), 1);
  EXPECT_EQ(b.demarrages(), 2);
}

TEST_F(SupervisionRelance, NettoieLesDossiersMeiEtDonneLeDossierTemporaire) {
  VariableTemporaire tmpdir("TMPDIR", std::nullopt);
  fs::create_directories(env_.donnees() / "tmp" / "_MEI4711" / "x");
  Backend& b = backend();
  ASSERT_TRUE(attendre(b.demarrer()));
  EXPECT_FALSE(fs::exists(env_.donnees() / "tmp" / "_MEI4711"));
  const QStringList champs = lancements().value(0).split(' ');
  ASSERT_GE(champs.size(), 5);
  EXPECT_EQ(champs[1], QString::fromStdString((env_.donnees() / "tmp").string()));
  EXPECT_EQ(champs[2], QString::fromStdString(candidat().string())) << "lancé dans son dossier candidat";
  EXPECT_EQ(champs.mid(3), (QStringList{"--parent-pid", QString::number(QCoreApplication::applicationPid())}));
}

TEST_F(SupervisionRelance, TmpIllisibleLeMoteurDemarreQuandMeme) {
  VariableTemporaire tmpdir("TMPDIR", std::nullopt);
  std::ofstream(env_.donnees() / "tmp") << "pas un dossier";
  Backend& b = backend();
  ASSERT_TRUE(attendre(b.demarrer()));
  EXPECT_EQ(lancements().value(0).section(' ', 1, 1), "-") << "sans les trois variables";
}

TEST_F(SupervisionRelance, QuaranteLignesParFluxAuJournalQuaranteGardees) {
  VariableTemporaire lignes("FAUX_LIGNES_SORTIE", "100");
  Backend& b = backend();
  ASSERT_TRUE(attendre(b.demarrer()));
  sortir(2);
  ASSERT_TRUE(bientot([&] { return b.dernieresLignes().size() > 0; }));

  QStringList attendues;
  for (int i = 60; i < 100; ++i) attendues << QStringLiteral("sortie %1").arg(i);
  EXPECT_EQ(b.dernieresLignes(), attendues);
  const QStringList journalisees = journal().filter(QStringLiteral("moteur (sortie): "));
  ASSERT_EQ(journalisees.size(), 40);
  EXPECT_EQ(journalisees.first(), "moteur (sortie): sortie 0");
  EXPECT_EQ(journalisees.last(), "moteur (sortie): sortie 39");
  EXPECT_EQ(compter(QStringLiteral("moteur terminé de lui-même, code 2")), 1);
  const QStringList dernieres = journal().filter(QStringLiteral("moteur (dernières lignes): "));
  ASSERT_EQ(dernieres.size(), 40);
  EXPECT_EQ(dernieres.last(), "moteur (dernières lignes): sortie 99");
}

TEST_F(SupervisionRelance, QuaranteLignesDeChaqueFlux) {
  VariableTemporaire sortie("FAUX_LIGNES_SORTIE", "50");
  VariableTemporaire erreurs("FAUX_LIGNES_ERREURS", "50");
  Backend& b = backend();
  ASSERT_TRUE(attendre(b.demarrer()));
  sortir(2);
  ASSERT_TRUE(bientot([&] { return b.dernieresLignes().size() > 0; }));
  for (const char* flux : {"sortie", "erreurs"}) {
    SCOPED_TRACE(flux);
    QStringList attendues;
    for (int i = 0; i < 40; ++i) attendues << QStringLiteral("moteur (%1): %1 %2").arg(QLatin1String(flux)).arg(i);
    EXPECT_EQ(journal().filter(QStringLiteral("moteur (%1): ").arg(QLatin1String(flux))), attendues);
  }
  EXPECT_EQ(b.dernieresLignes().size(), 40);
}

// Killing the engine brings it back after one real second.
TEST_F(SupervisionRelance, MoteurTueRevientApresUneSeconde) {
  Backend& b = backend(horlogeSysteme());
  ASSERT_TRUE(attendre(b.demarrer()));
  kill(static_cast<pid_t>(b.processus()->processId()), SIGKILL);
  ASSERT_TRUE(bientot([&] { return b.demarrages() == 2; }, 10000));
  EXPECT_EQ(compter(QStringLiteral("moteur terminé de lui-même, code -9")), 1);
  EXPECT_EQ(relances(), QStringList{"moteur: relance dans 1 s (essai 1)"});
  EXPECT_EQ(compter(QStringLiteral("moteur relancé")), 1);
  EXPECT_EQ(lancements().size(), 2);
}

TEST_F(SupervisionRelance, CandidatsSansProgrammeEtLancementRefuse) {
  fs::remove(candidat() / "quillax-backend");
  Backend& b = backend();
  EXPECT_FALSE(attendre(b.demarrer()));
  EXPECT_EQ(b.derniereErreur(), "Backend introuvable. Lancez backend/run.sh puis relancez la vérification.");

  std::ofstream(candidat() / "quillax-backend") << "#!/bin/sh\n";
  fs::permissions(candidat() / "quillax-backend", fs::perms::owner_read | fs::perms::owner_write);
  Backend& refuse = backend();
  EXPECT_FALSE(attendre(refuse.demarrer()));
  EXPECT_TRUE(refuse.derniereErreur().value_or(QString()).startsWith("Lancement du backend impossible: "))
      << refuse.derniereErreur().value_or(QString()).toStdString();
  EXPECT_EQ(refuse.processus(), nullptr);
}

TEST_F(SupervisionRelance, PasseAuCandidatSuivant) {
  const fs::path refuse = racine_.chemin() / "refuse";
  const fs::path sources = racine_.chemin() / "sources";
  fs::create_directories(refuse);
  std::ofstream(refuse / "quillax-backend") << "#!/bin/sh\n";
  fs::permissions(refuse / "quillax-backend", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directories(sources / "src");
  std::ofstream(sources / "CMakeLists.txt") << "project(x)\n";
  std::ofstream(sources / "src" / "principal.cpp") << "int main() {}\n";
  backend_ = std::make_unique<Backend>(
      api_, OptionsBackend{&horloge_, [&] {
                             return QStringList{QString::fromStdString((racine_.chemin() / "vide").string()),
                                                QString::fromStdString(sources.string()),
                                                QString::fromStdString(refuse.string()),
                                                QString::fromStdString(candidat().string())};
                           }});
  EXPECT_TRUE(attendre(backend_->demarrer()));
  EXPECT_EQ(backend_->derniereErreur(), std::nullopt);
  EXPECT_EQ(lancements().value(0).section(' ', 2, 2), QString::fromStdString(candidat().string()));
}

}  // namespace
}  // namespace quillax
