#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillax::sqlite {

// One connection to a database file, closed when it goes out of scope.
class Connexion {
 public:
  explicit Connexion(const std::filesystem::path& chemin);
  ~Connexion();
  Connexion(const Connexion&) = delete;
  Connexion& operator=(const Connexion&) = delete;

  void executer(const char* sql);
  sqlite3* brut() const { return db_; }
  [[noreturn]] void echouer(std::string_view contexte) const;

 private:
  std::filesystem::path dossier_;
  sqlite3* db_ = nullptr;
};

// A transaction that rolls back unless it was committed.
class Transaction {
 public:
  // ecriture: take the write lock at once, so that a reader never has to
  // upgrade its lock halfway (which SQLite refuses instead of waiting).
  Transaction(Connexion& connexion, bool ecriture);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void valider();

 private:
  Connexion& connexion_;
  bool finie_ = false;
};

// A prepared statement; bind by position from 1, read columns by name.
class Requete {
 public:
  Requete(Connexion& connexion, const char* sql);
  ~Requete();
  Requete(const Requete&) = delete;
  Requete& operator=(const Requete&) = delete;

  Requete& lier(int position, std::int64_t valeur);
  Requete& lier(int position, double valeur);
  Requete& lier(int position, std::string_view valeur);
  Requete& lier_nul(int position);

  // Next row; false when there is none left.
  bool ligne();
  // Runs to the end, then leaves the statement ready for new bindings.
  void executer();

  std::int64_t entier(const char* colonne) const;
  double reel(const char* colonne) const;
  std::string texte(const char* colonne) const;
  std::optional<std::string> texte_ou_nul(const char* colonne) const;

 private:
  int colonne(const char* nom) const;
  Connexion& connexion_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace quillax::sqlite
