// Launch of the desktop application, measured from the spawn of its process: to its main
// window shown, and to the startup screen's ready state with no engine running before (the
// application starts the engine itself); then its resident memory once idle. The process
// measured is this program run as the application: the same library, the same entry
// steps, with a pipe to report its milestones. Runs under a private Xvfb; uses the
// application's fixed port 5097, which must be free.
//   bench-lancement --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "coquille/app_quillax.hpp"
#include "coquille/main.hpp"
#include "ecrans/demarrage/demarrage.hpp"
#include "moteur/superviseur.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/xvfb.hpp"

extern char** environ;

namespace {

using Horloge = std::chrono::steady_clock;

// The application side: reports 'A' once its window is exposed and painted, 'P' at the
// ready state, then, when asked, "M<kB>" after two idle seconds.
class Temoin : public QObject {
 public:
  Temoin(int fd, bool memoire) : fd_(fd), memoire_(memoire) {}

  bool eventFilter(QObject* objet, QEvent* evenement) override {
    if (!affichee_ && evenement->type() == QEvent::Expose && static_cast<QWindow*>(objet)->isExposed()) {
      affichee_ = true;
      QTimer::singleShot(0, this, [this] { ecrire("A"); });
    }
    return false;
  }
  void pret() {
    ecrire("P");
    if (!memoire_) return terminer();
    QTimer::singleShot(2000, this, [this] {
      ecrire("M" + std::to_string(rssKo()) + "\n");
      terminer();
    });
  }

 private:
  static long rssKo() {
    QFile statut(QStringLiteral("/proc/self/status"));
    if (!statut.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& ligne : statut.readAll().split('\n'))
      if (ligne.startsWith("VmRSS:")) return std::strtol(ligne.constData() + 6, nullptr, 10);
    return -1;
  }
  void ecrire(const std::string& message) { [[maybe_unused]] auto n = write(fd_, message.data(), message.size()); }
  void terminer() {
    quillax::backend().arreter();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  }

  int fd_;
  bool memoire_;
  bool affichee_ = false;
};

int application(char** argv) {
  const int fd = std::atoi(argv[2]);
  const bool memoire = std::string(argv[3]) == "memoire";
  int argcQt = 1;
  quillax::ApplicationQuillax app(argcQt, argv);
  quillax::installerGardes();
  Temoin temoin(fd, memoire);
  quillax::AppQuillax* fenetre = quillax::ouvrirFenetre();
  fenetre->windowHandle()->installEventFilter(&temoin);
  QObject::connect(fenetre->ecranDemarrage(), &quillax::EcranDemarrage::etatChange, &temoin,
                   [&temoin](quillax::_EtatDemarrage etat) {
                     if (etat == quillax::_EtatDemarrage::pret) temoin.pret();
                   });
  return app.exec();
}

bool port5097Libre() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(5097);
  const bool libre = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0;
  close(s);
  return libre;
}

void attendrePortLibre() {
  const auto limite = Horloge::now() + std::chrono::seconds(15);
  while (!port5097Libre()) {
    if (Horloge::now() > limite) throw std::runtime_error("le port 5097 reste pris");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// One launch; the times from spawn to 'A' and to 'P', and the memory when asked.
struct Mesure {
  double affichee = 0;
  double prete = 0;
  long rssKo = -1;
};

Mesure lancer(bool memoire) {
  attendrePortLibre();
  int tube[2];
  if (pipe(tube) != 0) throw std::runtime_error("pipe");
  const std::string fd = std::to_string(tube[1]);
  std::string soi = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string enfant = "--application", mode = memoire ? "memoire" : "temps";
  char* arguments[] = {soi.data(), enfant.data(), const_cast<char*>(fd.c_str()), mode.data(), nullptr};

  const auto debut = Horloge::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, soi.c_str(), nullptr, nullptr, arguments, environ) != 0)
    throw std::runtime_error("posix_spawn");
  close(tube[1]);

  Mesure mesure;
  std::string recu;
  pollfd attente{tube[0], POLLIN, 0};
  while (poll(&attente, 1, 30000) > 0) {
    char tampon[64];
    const ssize_t lus = read(tube[0], tampon, sizeof tampon);
    if (lus <= 0) break;
    const double maintenant = std::chrono::duration<double>(Horloge::now() - debut).count();
    for (ssize_t i = 0; i < lus; ++i) {
      if (tampon[i] == 'A') mesure.affichee = maintenant;
      if (tampon[i] == 'P') mesure.prete = maintenant;
      recu += tampon[i];
    }
  }
  close(tube[0]);
  waitpid(pid, nullptr, 0);
  if (auto m = recu.find('M'); m != std::string::npos) mesure.rssKo = std::strtol(recu.c_str() + m + 1, nullptr, 10);
  if (mesure.affichee == 0 || mesure.prete == 0) throw std::runtime_error("l'application n'a pas atteint l'état prêt");
  return mesure;
}

// A display, a home and a data folder of the benchmark's own, for the whole run.
struct Environnement {
  quillax::test::Xvfb xvfb;
  quillax::test::EnvironnementIsole isole;
  quillax::test::VariableTemporaire moteur{"QUILLAX_BACKEND", QUILLAX_BACKEND_DIR};
  quillax::test::VariableTemporaire plateforme{"QT_QPA_PLATFORM", "xcb"};
};

Environnement& environnement() {
  static Environnement env;
  return env;
}

void BM_LancementJusquALaFenetre(benchmark::State& etat) {
  environnement();
  for (auto _ : etat) etat.SetIterationTime(lancer(false).affichee);
}
BENCHMARK(BM_LancementJusquALaFenetre)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LancementJusquAuMoteurPret(benchmark::State& etat) {
  environnement();
  for (auto _ : etat) etat.SetIterationTime(lancer(false).prete);
}
BENCHMARK(BM_LancementJusquAuMoteurPret)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MemoireAuRepos(benchmark::State& etat) {
  environnement();
  for (auto _ : etat) etat.counters["rss_Mo"] = static_cast<double>(lancer(true).rssKo) / 1024.0;
}
BENCHMARK(BM_MemoireAuRepos)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3 && std::string(argv[1]) == "--application") return application(argv);
  signal(SIGPIPE, SIG_IGN);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
