#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillax::test {

// A raw connection to the loopback address, for requests no HTTP client sends.
class PriseBrute {
 public:
  explicit PriseBrute(int port);
  ~PriseBrute();
  PriseBrute(const PriseBrute&) = delete;
  PriseBrute& operator=(const PriseBrute&) = delete;

  // Sends the bytes until the peer stops taking them; how many it took.
  std::size_t envoyer(std::string_view octets);
  // Sends `taille` blanks the same way.
  std::size_t envoyer_blancs(std::size_t taille);
  // What the peer sends until it closes, or nothing when time runs out first.
  std::optional<std::string> lire_jusqu_a_la_fin(std::chrono::milliseconds limite);

 private:
  int prise_;
};

// The HTTP status of a raw reply, 0 when there is none.
int statut(const std::string& reponse);

// From /proc/<pid>/status: peak resident memory in KiB, and the thread count.
std::size_t memoire_max_kio(pid_t pid);
std::size_t nombre_de_fils(pid_t pid);

}  // namespace quillax::test
