#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillax::test {

// A port nobody listens on right now.
int port_libre();

struct OptionsMoteur {
  std::vector<std::string> arguments;           // after --port
  std::map<std::string, std::string> environnement;  // added to the test's own
  bool sans_flux = false;                      // start with stdout and stderr closed
  std::vector<std::string> lanceur;             // a command the engine runs under (another user)
  std::optional<std::filesystem::path> executable;  // a copy of the engine to run instead of the build's
};

// The real engine binary, started on a free port with the test's environment.
class Moteur {
 public:
  explicit Moteur(OptionsMoteur options = {});
  ~Moteur();
  Moteur(const Moteur&) = delete;
  Moteur& operator=(const Moteur&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // Waits until the health route answers; false if the process ended or time ran out.
  bool attendre_pret(std::chrono::milliseconds limite = std::chrono::seconds(10));
  // Waits for the process to end; its exit status, or nothing when time ran out.
  std::optional<int> attendre_fin(std::chrono::milliseconds limite);
  std::string sortie() const;  // what it wrote on stdout and stderr
  httplib::Client client() const;

 private:
  int port_;
  pid_t pid_ = -1;
  std::filesystem::path journal_;
  bool fini_ = false;
};

// Runs the engine binary to its end with the given arguments; exit status and output.
struct Issue {
  int statut;
  std::string sortie;
};
Issue executer_moteur(const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environnement = {});

}  // namespace quillax::test
