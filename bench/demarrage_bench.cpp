// Engine start-up: from launching the process to its first health answer, and
// its resident memory once idle. Each run uses a fresh temporary data folder.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

int port_libre() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  // The port is still zero here, which asks the kernel to pick a free one; getsockname then tells
  // which.
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

// One raw GET /api/sante; true on a 200 answer.
bool sante(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = false;
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    const char requete[] = "GET /api/sante HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (write(s, requete, sizeof requete - 1) > 0) {
      // The status line "HTTP/1.1 200 " takes 13 bytes, hence more than 12. Reading at most 31 of
      // the 32 zeroed bytes keeps the text terminated.
      char reponse[32] = {};
      ok = read(s, reponse, sizeof reponse - 1) > 12 && std::string(reponse).find(" 200 ") != std::string::npos;
    }
  }
  close(s);
  return ok;
}

pid_t lancer(int port, const fs::path& donnees) {
  const pid_t pid = fork();
  if (pid == 0) {
    // Set after the fork, so the benchmark's own environment stays as it was.
    setenv("QUILLAX_DONNEES", donnees.c_str(), 1);
    freopen("/dev/null", "w", stdout);
    const std::string p = std::to_string(port);
    execl(QUILLAX_BACKEND_EXE, QUILLAX_BACKEND_EXE, "--port", p.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Reads a line such as "VmRSS:   51200 kB": the label's 6 characters are skipped and strtol stops
// at the unit. Gives -1 when there is no such line.
long rss_ko(pid_t pid) {
  std::ifstream statut("/proc/" + std::to_string(pid) + "/status");
  std::string ligne;
  while (std::getline(statut, ligne))
    if (ligne.rfind("VmRSS:", 0) == 0) return std::strtol(ligne.c_str() + 6, nullptr, 10);
  return -1;
}

fs::path dossier_neuf() {
  // mkdtemp replaces the X's in place, so it needs a string it can write to.
  std::string modele = (fs::temp_directory_path() / "quillax-bench-XXXXXX").string();
  return mkdtemp(modele.data());
}

void arreter(pid_t pid, const fs::path& donnees) {
  kill(pid, SIGKILL);
  // Waits for the engine to be gone before deleting its folder, so that it can no longer write
  // there.
  waitpid(pid, nullptr, 0);
  fs::remove_all(donnees);
}

void BM_DemarrageJusquALaSante(benchmark::State& etat) {
  for (auto _ : etat) {
    const fs::path donnees = dossier_neuf();
    const int port = port_libre();
    // The clock starts after the folder and port are ready and stops before the engine is killed,
    // so neither is counted. Polling every 200 microseconds limits how finely the answer is timed.
    const auto debut = std::chrono::steady_clock::now();
    const pid_t pid = lancer(port, donnees);
    while (!sante(port)) std::this_thread::sleep_for(std::chrono::microseconds(200));
    const std::chrono::duration<double> duree = std::chrono::steady_clock::now() - debut;
    etat.SetIterationTime(duree.count());
    arreter(pid, donnees);
  }
}
BENCHMARK(BM_DemarrageJusquALaSante)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MemoireAuRepos(benchmark::State& etat) {
  for (auto _ : etat) {
    const fs::path donnees = dossier_neuf();
    const int port = port_libre();
    const pid_t pid = lancer(port, donnees);
    while (!sante(port)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Lets the start-up work settle before memory is read.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // From kilobytes: 51200 becomes 50.
    etat.counters["rss_Mo"] = static_cast<double>(rss_ko(pid)) / 1024.0;
    arreter(pid, donnees);
  }
}
// The result is the counter; the time reported mostly reflects the one-second wait.
BENCHMARK(BM_MemoireAuRepos)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
