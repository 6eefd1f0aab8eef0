#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace quillax {

// A failure that already knows the HTTP status it must be answered with.
class ErreurHttp : public std::runtime_error {
 public:
  ErreurHttp(int statut, const std::string& message)
      : std::runtime_error(message), statut_(statut) {}
  int statut() const { return statut_; }

 private:
  int statut_;
};

// What a failure whose cause is known where it happens tells: its sentence
// says what happened and what to do and is answered as it stands; its detail
// (system error, SQL, image library message) goes to the engine's log only.
// Mixed into failures of any kind.
class Explication {
 public:
  Explication(std::string phrase, std::string detail, int statut = 500)
      : phrase_(std::move(phrase)), detail_(std::move(detail)), statut_(statut) {}
  virtual ~Explication() = default;
  const std::string& phrase() const { return phrase_; }
  const std::string& detail() const { return detail_; }
  int statut() const { return statut_; }

 private:
  std::string phrase_;
  std::string detail_;
  int statut_;
};

class ErreurExpliquee : public std::runtime_error, public Explication {
 public:
  ErreurExpliquee(const std::string& phrase, std::string detail, int statut = 500)
      : std::runtime_error(phrase), Explication(phrase, std::move(detail), statut) {}
};

inline constexpr const char* DISQUE_PLEIN = "Disque plein: libérez de la place puis réessayez.";

// The sentence for a file operation in `dossier` that failed with the system
// error `code`, when the user can mend its cause (disk full, read-only,
// unwritable or missing folder).
std::optional<std::string> phrase_systeme(int code, const std::filesystem::path& dossier);

// Raises the failure of a file operation in `dossier`: explained when
// phrase_systeme knows the cause, else a std::system_error carrying `detail`.
[[noreturn]] void echec_fichier(int code, const std::filesystem::path& dossier, const std::string& detail);

// The same for a failure the file system library reported.
[[noreturn]] void echec_fichier(const std::filesystem::filesystem_error& erreur, const std::filesystem::path& dossier);

// The sentence for an SQLite result code (primary or extended) the user can
// act on: database full, busy or locked, read-only.
std::optional<std::string> phrase_sqlite(int code);

}  // namespace quillax
