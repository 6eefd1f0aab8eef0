#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillax {

// An outside program could not be started, or did not finish in time.
class ErreurExecution : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DelaiDepasse : public ErreurExecution {
 public:
  using ErreurExecution::ErreurExecution;
};

struct ResultatExecution {
  int code = 0;  // exit status, or minus the signal that ended the program
  std::string sortie;
  std::string erreurs;
};

// Where the program would be run from: a name with a slash as it stands, any
// other name searched on PATH like a shell would.
std::optional<std::filesystem::path> trouver_programme(std::string_view nom);

// Runs arguments[0] with the rest as its arguments (never through a shell),
// standard input the given bytes (empty without them), both output streams captured. Past the time limit the
// program and every process of its group are killed and DelaiDepasse is thrown.
ResultatExecution executer(const std::vector<std::string>& arguments, std::chrono::milliseconds limite,
                           std::optional<std::string_view> entree = std::nullopt);

}  // namespace quillax
