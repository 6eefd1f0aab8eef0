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
  // The reply is ignored: what matters is the exit that the request causes, and callers poll for
  // its effects.
  void sortir(int code) { httplib::Client("127.0.0.1", port_).Get("/sortir/" + std::to_string(code)); }
};

TEST(SerieClose, CentVingtSecondes) {
  const QDateTime debut(QDate(2024, 5, 1), QTime(9, 0));
  EXPECT_FALSE(Backend::serieClose(std::nullopt, debut));
  // The limit is inclusive: 119,999 ms leaves the series open and exactly 120 s closes it. Without
  // a start date, as above, there is nothing to measure and the series stays open.
  EXPECT_FALSE(Backend::serieClose(debut, debut.addMSecs(119999)));
  EXPECT_TRUE(Backend::serieClose(debut, debut.addSecs(120)));
  EXPECT_TRUE(Backend::serieClose(debut, debut.addSecs(180)));
}

TEST_F(SupervisionRelance, SerieDeRelancesPuisAbandon) {
  // The number is how many launches end by themselves; 100 is far above the six this series can
  // reach, so no launch survives.
  VariableTemporaire sorties("FAUX_SORTIES", "100");
  VariableTemporaire code("FAUX_CODE", "1");
  Backend& b = backend();
  EXPECT_TRUE(attendre(b.demarrer()));
  ASSERT_TRUE(bientot([&] { return compter(QStringLiteral("moteur: relance abandonnée après 5 essais")) == 1; }));

  // The delay grows through 1, 5, 15 and 60 s, then the fifth try reuses 60 s rather than running
  // past the end of the steps.
  EXPECT_EQ(relances(), (QStringList{"moteur: relance dans 1 s (essai 1)", "moteur: relance dans 5 s (essai 2)",
                                     "moteur: relance dans 15 s (essai 3)", "moteur: relance dans 60 s (essai 4)",
                                     "moteur: relance dans 60 s (essai 5)"}));
  // Six exits are the first launch plus five restarts. The "moteur relancé" line counts the
  // restarts alone, while demarrages() and lancements() include the first start.
  EXPECT_EQ(compter(QStringLiteral("moteur terminé de lui-même, code 1")), 6);
  EXPECT_EQ(compter(QStringLiteral("moteur relancé")), 5);
  EXPECT_EQ(b.derniereErreur(),
            "Le moteur de capture s'arrête à chaque lancement. Copiez le diagnostic puis relancez Quillax.");
  EXPECT_EQ(b.demarrages(), 6);
  EXPECT_EQ(lancements().size(), 6);
  EXPECT_EQ(b.codeSortie(), 1);
  EXPECT_TRUE(b.termineLe().has_value());
  EXPECT_EQ(b.processus(), nullptr);
  // Given up: every call says so at once, with what to do.
  EXPECT_EQ(b.relance(), EtatRelance::abandonnee);
  EXPECT_EQ(api_.indisponible().value_or("-").toStdString(), b.derniereErreur().value_or("?").toStdString());

  // Started again by the user, it dies within the series: no automatic restart.
  EXPECT_TRUE(attendre(b.demarrer()));
  ASSERT_TRUE(bientot([&] { return compter(QStringLiteral("moteur: relance abandonnée après 5 essais")) == 2; }));
  // The manual start adds a seventh launch but no sixth delay: the series is still open, with its
  // five tries used up.
  EXPECT_EQ(relances().size(), 5);
  EXPECT_EQ(lancements().size(), 7);
  EXPECT_EQ(b.relance(), EtatRelance::abandonnee);
}

// From the engine's end to the next successful start, the client refuses every call at once
// with a sentence; nothing is sent nor retried, and the calls work again after.
TEST_F(SupervisionRelance, PendantLaRelanceLeClientRefuseAussitot) {
  VariableTemporaire sorties("FAUX_SORTIES", "1");
  Backend& b = backend();
  // At each change of the restart's state, a listing asked at that very moment.
  std::vector<std::pair<EtatRelance, Tache<std::vector<Capture>>>> vus;
  // The listing is requested inside the handler, so it meets the client exactly as it is when the
  // state changes. The pending result is stored with that state and examined once the restart is
  // over.
  QObject::connect(&b, &Backend::relanceChange, [&] { vus.emplace_back(b.relance(), api_.lister()); });
  EXPECT_TRUE(attendre(b.demarrer()));
  ASSERT_TRUE(bientot([&] { return compter(QStringLiteral("moteur relancé")) == 1; }));
  ASSERT_EQ(vus.size(), 2u);
  // Turns the outcome of a listing into a value: the exception if the call was refused, nothing if
  // it succeeded.
  const auto refus = [](const Tache<std::vector<Capture>>& liste) -> std::optional<ApiException> {
    try {
      attendre(liste);
    } catch (const ApiException& e) {
      return e;
    }
    return std::nullopt;
  };
  EXPECT_EQ(vus[0].first, EtatRelance::enCours);
  EXPECT_TRUE(vus[0].second.terminee()) << "refusée sans attendre";
  const auto pendant = refus(vus[0].second);
  ASSERT_TRUE(pendant.has_value());
  EXPECT_EQ(pendant->erreur, QStringLiteral("Le moteur redémarre: réessayez dans un instant."));
  // No HTTP status means the client refused by itself. The 404 expected further down is the
  // opposite case, an answer that came from the engine.
  EXPECT_EQ(pendant->statut, std::nullopt);
  EXPECT_EQ(vus[1].first, EtatRelance::aucune);
  const auto apres = refus(vus[1].second);
  ASSERT_TRUE(apres.has_value()) << "le faux moteur ne liste rien";
  EXPECT_EQ(apres->statut, 404) << "la demande arrive au moteur revenu";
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

TEST(CommentArrete, EnMotsSansLeCode) {
  // Zero and an absent code read the same, a positive code is an error, and a negative one is a
  // signal: -9 is what a SIGKILL gives.
  const struct {
    std::optional<int> code;
    const char* attendu;
  } cas[] = {
      {std::nullopt, "s'est arrêté"},
      {0, "s'est arrêté"},
      {1, "s'est arrêté sur une erreur"},
      {-9, "s'est arrêté brutalement"},
      {-11, "s'est arrêté brutalement"},
  };
  // 999 only labels the case without a code in a failure message.
  for (const auto& c : cas) EXPECT_EQ(Backend::commentArrete(c.code), c.attendu) << c.code.value_or(999);
}

TEST_F(SupervisionRelance, UneLongueVieFermeLaSerie) {
  // The first two launches exit and the third stays, so the wait below asks for three starts and a
  // live process. By then the 1 s and 5 s delays have been used.
  VariableTemporaire sorties("FAUX_SORTIES", "2");
  Backend& b = backend();
  EXPECT_TRUE(attendre(b.demarrer()));
  ASSERT_TRUE(bientot([&] { return b.demarrages() == 3 && b.processus(); }));
  EXPECT_EQ(relances().last(), "moteur: relance dans 5 s (essai 2)");

  // Three minutes exceed the 120 s that close a series. The next exit therefore starts again at 1
  // s, try 1, where an open series would have gone on to 15 s, try 3.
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
  // The first restart delay is waited out after the grace: a restart planned by mistake would have
  // launched a second engine by now.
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
  // Each launch record begins with the pid. If there is no record, value(0) is an empty string and
  // toInt() gives 0; the check below then stops the test before kill(0, 0), which would address
  // the test's own process group.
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
  // Health checks at their real pace: however loaded the machine, the exit is seen within
  // the start's 120 checks.
  test::HorlogeSimulee horloge(INTERVALLE_SANTE);
  Backend& b = backend(horloge);
  // As the health checks keep their real pace here, the start takes real time, hence the explicit
  // 45 s limit.
  EXPECT_FALSE(attendre(b.demarrer(), std::chrono::seconds(45)));
  EXPECT_EQ(b.derniereErreur(), "Le moteur de capture s'est arrêté au démarrage.");
  // The exit was the start's failure, settled with it: nothing is pending.
  EXPECT_EQ(b.relance(), EtatRelance::aucune);
  EXPECT_EQ(b.codeSortie(), std::nullopt);
  EXPECT_EQ(lancements().size(), 1);
  EXPECT_EQ(relances().size(), 0);
  EXPECT_EQ(compter(QStringLiteral("moteur terminé de lui-même, code 3")), 0);
}

// The grace after an exit may run out before the start's next health check: the exit is
// still the start's failure, never a crash to restart from.
TEST_F(SupervisionRelance, FinVuePendantLAttenteSansRelanceQuelleQueSoitLaGrace) {
  // Makes the grace end before the next health check. Timers of exactly GRACE_FIN fire as soon as
  // the event loop runs, while the other waits keep the simulated clock's 100 ms pace.
  class GraceBreve : public test::HorlogeSimulee {
   public:
    GraceBreve() : HorlogeSimulee(std::chrono::milliseconds(100)) {}
    QTimer* minuterie(std::chrono::milliseconds duree, QObject* parent, std::function<void()> action) override {
      if (duree != GRACE_FIN) return HorlogeSimulee::minuterie(duree, parent, std::move(action));
      // Calls the base Horloge directly to get a real timer of 0 ms, bypassing the simulated pace.
      // The simulated time is moved by the full grace before the action runs, so the action sees
      // the date it would have had after a normal wait.
      return Horloge::minuterie(std::chrono::milliseconds(0), parent, [this, duree, action = std::move(action)] {
        avancer(duree);
        action();
      });
    }
  } horloge;
  VariableTemporaire muet("FAUX_MUET", "3");
  Backend& b = backend(horloge);
  EXPECT_FALSE(attendre(b.demarrer(), std::chrono::seconds(45)));
  EXPECT_EQ(b.derniereErreur(), "Le moteur de capture s'est arrêté au démarrage.");
  EXPECT_EQ(relances().size(), 0);
  EXPECT_EQ(b.codeSortie(), std::nullopt);
  EXPECT_EQ(b.relance(), EtatRelance::aucune);
}

TEST_F(SupervisionRelance, DeuxDemarragesSimultanesUnSeulProcessus) {
  Backend& b = backend();
  // Both calls are made before either is awaited, so the second arrives while the first start is
  // under way and shares it: one launch, one start counted. The later call, made once the engine
  // runs, counts as a second start without a second launch.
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
  // With TMPDIR removed from the test's own environment, the value the engine records can only
  // have been set by Backend.
  VariableTemporaire tmpdir("TMPDIR", std::nullopt);
  // The inner folder makes _MEI4711 non-empty, so it disappears only if the cleaning is recursive.
  fs::create_directories(env_.donnees() / "tmp" / "_MEI4711" / "x");
  Backend& b = backend();
  ASSERT_TRUE(attendre(b.demarrer()));
  EXPECT_FALSE(fs::exists(env_.donnees() / "tmp" / "_MEI4711"));
  const QStringList champs = lancements().value(0).split(' ');
  // A record holds the pid, the temporary folder, the working folder and then the arguments,
  // separated by spaces. Two arguments make five fields; a space in either path would shift them.
  ASSERT_GE(champs.size(), 5);
  EXPECT_EQ(champs[1], QString::fromStdString((env_.donnees() / "tmp").string()));
  EXPECT_EQ(champs[2], QString::fromStdString(candidat().string())) << "lancé dans son dossier candidat";
  EXPECT_EQ(champs.mid(3), (QStringList{"--parent-pid", QString::number(QCoreApplication::applicationPid())}));
}

TEST_F(SupervisionRelance, TmpIllisibleLeMoteurDemarreQuandMeme) {
  VariableTemporaire tmpdir("TMPDIR", std::nullopt);
  // A plain file named tmp stands where the folder should be, so the folder cannot be created. The
  // engine must still start, and "-" in the record shows that it received no temporary folder.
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
  // The kept lines become available after the exit has been handled, so their arrival also tells
  // that the log lines checked below can be read.
  ASSERT_TRUE(bientot([&] { return b.dernieresLignes().size() > 0; }));

  QStringList attendues;
  for (int i = 60; i < 100; ++i) attendues << QStringLiteral("sortie %1").arg(i);
  EXPECT_EQ(b.dernieresLignes(), attendues);
  const QStringList journalisees = journal().filter(QStringLiteral("moteur (sortie): "));
  ASSERT_EQ(journalisees.size(), 40);
  EXPECT_EQ(journalisees.first(), "moteur (sortie): sortie 0");
  EXPECT_EQ(journalisees.last(), "moteur (sortie): sortie 39");
  EXPECT_EQ(compter(QStringLiteral("moteur terminé de lui-même, code 2")), 1);
  // The kept lines are also logged after the exit, under a prefix of their own, which is why they
  // do not count towards the 40 live lines.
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
    // The first arg() replaces both %1 marks and the second fills %2, giving for example "moteur
    // (sortie): sortie 0".
    for (int i = 0; i < 40; ++i) attendues << QStringLiteral("moteur (%1): %1 %2").arg(QLatin1String(flux)).arg(i);
    EXPECT_EQ(journal().filter(QStringLiteral("moteur (%1): ").arg(QLatin1String(flux))), attendues);
  }
  // The live limit applies to each stream, so 80 lines are logged in all, but the kept lines share
  // a single limit of 40 across both streams.
  EXPECT_EQ(b.dernieresLignes().size(), 40);
}

// An engine on the port that refuses the token (another session's, or one leaving with its
// own data folder) is given 5 s to leave; one that stays holds the port as another program would.
TEST_F(SupervisionRelance, MoteurQuiRefuseLeJetonAttenduPuisRemplace) {
  for (const bool part : {true, false}) {
    SCOPED_TRACE(part ? "part" : "reste");
    QProcess etranger;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert(QStringLiteral("FAUX_JETON_REFUSE"), QStringLiteral("1"));
    etranger.setProcessEnvironment(environnement);
    etranger.start(QString::fromUtf8(QUILLAX_FAUX_MOTEUR), {});
    // Health answers even though this engine refuses the token, so it shows that the engine is up
    // without showing whose it is.
    ASSERT_TRUE(bientot([&] { return attendre(api_.sante()).has_value(); }));
    // Read once the other engine is up, so that only launches made by Backend are counted
    // afterwards.
    const qsizetype avant = lancements().size();

    Backend& b = backend();
    const QDateTime debut = horloge_.maintenant();
    QStringList attentes;
    QObject::connect(&b, &Backend::attenteChange, [&] {
      attentes << b.attente().value_or(QStringLiteral("-"));
      // The signal comes twice, when the wait begins and when it ends; only the first carries a
      // text. The other engine is killed at that point and waited for, so it has really gone
      // before Backend looks at the port again.
      if (part && b.attente()) {
        etranger.kill();
        etranger.waitForFinished();
      }
    });
    const bool demarre = attendre(b.demarrer());
    EXPECT_EQ(attentes, (QStringList{QStringLiteral("Un ancien moteur de capture se termine…"), QStringLiteral("-")}));
    if (part) {
      EXPECT_TRUE(demarre);
      EXPECT_NE(b.processus(), nullptr) << "le sien, lancé après le départ de l'autre";
      EXPECT_EQ(lancements().size(), avant + 1);
      EXPECT_FALSE(b.portOccupe());
      EXPECT_LT(debut.msecsTo(horloge_.maintenant()), 5000);
    } else {
      EXPECT_FALSE(demarre);
      EXPECT_TRUE(b.portOccupe());
      EXPECT_EQ(b.derniereErreur(), "Le port 5097 est tenu par le moteur de capture d'une autre session de Quillax. "
                                    "Quittez Quillax dans cette autre session, puis relancez Quillax.");
      EXPECT_EQ(b.processus(), nullptr);
      EXPECT_EQ(lancements().size(), avant) << "rien lancé contre un port tenu";
      EXPECT_GE(debut.msecsTo(horloge_.maintenant()), 5000) << "attendu 5 s";
    }
    // When the other engine stayed, Backend launched nothing: this pointer is null from the start
    // and the wait below ends at once.
    QPointer<QProcess> processus = b.processus();
    b.arreter();
    ASSERT_TRUE(bientot([&] { return processus.isNull(); }));
    etranger.kill();
    etranger.waitForFinished();
    // The port must be silent before the next pass, or its health check could be answered by the
    // engine of this one.
    ASSERT_TRUE(bientot([&] { return !attendre(api_.sante()).has_value(); }));
  }
}

// Killing the engine brings it back after one real second.
// The notice says in words what happened; the signal's number goes to the log only.
TEST_F(SupervisionRelance, MoteurTueRevientApresUneSeconde) {
  Backend& b = backend(horlogeSysteme());
  std::optional<QString> pendant;
  // The sentence is copied while the restart is pending, because a successful start clears
  // derniereErreur().
  QObject::connect(&b, &Backend::relanceChange, [&] {
    if (b.relance() == EtatRelance::enCours) pendant = b.derniereErreur();
  });
  ASSERT_TRUE(attendre(b.demarrer()));
  kill(static_cast<pid_t>(b.processus()->processId()), SIGKILL);
  ASSERT_TRUE(bientot([&] { return b.demarrages() == 2; }, 10000));
  EXPECT_EQ(pendant, "Le moteur de capture s'est arrêté brutalement. Relance automatique dans 1 s (essai 1).");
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
  // The program now exists but lacks the execute permission, so the system refuses to launch it.
  // This must give a different error from a folder with no program, checked above.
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
  // The candidates are tried in order: a folder that was not created, one with sources only, one
  // whose program cannot be executed, and last the working one. The first three must be passed
  // over without leaving an error behind.
  backend_ = std::make_unique<Backend>(
      api_, OptionsBackend{&horloge_, [&] {
                             return QStringList{QString::fromStdString((racine_.chemin() / "vide").string()),
                                                QString::fromStdString(sources.string()),
                                                QString::fromStdString(refuse.string()),
                                                QString::fromStdString(candidat().string())};
                           }});
  EXPECT_TRUE(attendre(backend_->demarrer()));
  EXPECT_EQ(backend_->derniereErreur(), std::nullopt);
  // The third field is the engine's working folder, which tells which candidate was really
  // launched.
  EXPECT_EQ(lancements().value(0).section(' ', 2, 2), QString::fromStdString(candidat().string()));
}

}  // namespace
}  // namespace quillax
