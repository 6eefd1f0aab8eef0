/*
 * Wraps the SQLite C interface in scoped objects that turn its error codes into exceptions. A
 * connection is opened first; transactions and statements hold a reference to it and report their
 * failures through its echouer, which picks the most telling exception available. They must
 * therefore be destroyed before the connection they were made from.
 */
#include "bibliotheque/sqlite.hpp"

#include <cstring>
#include <stdexcept>

#include "base/erreurs.hpp"

namespace quillax::sqlite {

namespace {
// Long enough for another request's write to finish; a lock held longer is a fault.
constexpr int ATTENTE_VERROU_MS = 10000;
}  // namespace

Connexion::Connexion(const std::filesystem::path& chemin) : dossier_(chemin.parent_path()) {
  if (sqlite3_open_v2(chemin.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite hands back a handle even when opening fails, unless memory ran out. The message and
    // system error are copied from it before it is closed here, since the destructor does not run
    // after a constructor throws.
    const std::string message = db_ ? sqlite3_errmsg(db_) : "mémoire insuffisante";
    const int systeme = db_ ? sqlite3_system_errno(db_) : 0;
    sqlite3_close(db_);
    const std::string detail = "Base de données inaccessible (" + chemin.string() + "): " + message;
    if (systeme != 0) echec_fichier(systeme, dossier_, detail);
    throw std::runtime_error(detail);
  }
  sqlite3_busy_timeout(db_, ATTENTE_VERROU_MS);
  // Each request opens its own connection: folding the write-ahead log into
  // the database at every close would cost two disk syncs a request; SQLite
  // folds it on its own once it grows.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

// sqlite3_close refuses to close while a statement is still open, so declare each Requete after
// its Connexion.
Connexion::~Connexion() { sqlite3_close(db_); }

void Connexion::executer(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) echouer(sql);
}

void Connexion::echouer(std::string_view contexte) const {
  const std::string detail = "SQLite: " + std::string(sqlite3_errmsg(db_)) + " (" + std::string(contexte) + ")";
  const int code = sqlite3_extended_errcode(db_);
  if (auto phrase = phrase_sqlite(code)) throw ErreurExpliquee(*phrase, detail);
  // A journal that cannot be written: the system's error names the cause.
  const int primaire = code & 0xff;
  // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE, 778, gives 778 &
  // 0xff = 10, SQLITE_IOERR.
  if (const int systeme = sqlite3_system_errno(db_); systeme != 0 && (primaire == SQLITE_IOERR || primaire == SQLITE_CANTOPEN))
    echec_fichier(systeme, dossier_, detail);
  throw std::runtime_error(detail);
}

Transaction::Transaction(Connexion& connexion, bool ecriture) : connexion_(connexion) {
  connexion_.executer(ecriture ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
  // This may run while an exception unwinds, so a failed rollback is ignored rather than thrown.
  if (!finie_) sqlite3_exec(connexion_.brut(), "ROLLBACK", nullptr, nullptr, nullptr);
}

// A COMMIT that fails throws before finie_ is set, which leaves the rollback to the destructor.
void Transaction::valider() {
  connexion_.executer("COMMIT");
  finie_ = true;
}

Requete::Requete(Connexion& connexion, const char* sql) : connexion_(connexion) {
  // Only the first statement in sql is compiled. On failure stmt_ stays null, so nothing is left
  // to finalize.
  if (sqlite3_prepare_v2(connexion_.brut(), sql, -1, &stmt_, nullptr) != SQLITE_OK) connexion_.echouer(sql);
}

Requete::~Requete() { sqlite3_finalize(stmt_); }

Requete& Requete::lier(int position, std::int64_t valeur) {
  if (sqlite3_bind_int64(stmt_, position, valeur) != SQLITE_OK) connexion_.echouer("bind");
  return *this;
}

Requete& Requete::lier(int position, double valeur) {
  if (sqlite3_bind_double(stmt_, position, valeur) != SQLITE_OK) connexion_.echouer("bind");
  return *this;
}

Requete& Requete::lier(int position, std::string_view valeur) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once: valeur may be a temporary gone before
  // the statement runs.
  if (sqlite3_bind_text(stmt_, position, valeur.data(), static_cast<int>(valeur.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK)
    connexion_.echouer("bind");
  return *this;
}

Requete& Requete::lier_nul(int position) {
  if (sqlite3_bind_null(stmt_, position) != SQLITE_OK) connexion_.echouer("bind");
  return *this;
}

bool Requete::ligne() {
  const int code = sqlite3_step(stmt_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  // echouer never returns, so no value is needed after it.
  connexion_.echouer(sqlite3_sql(stmt_));
}

void Requete::executer() {
  // Rows are discarded. The reset keeps the bindings: a parameter not bound again runs with its
  // previous value.
  while (ligne()) {
  }
  // Ready to run again with new bindings.
  sqlite3_reset(stmt_);
}

int Requete::colonne(const char* nom) const {
  const int n = sqlite3_column_count(stmt_);
  for (int i = 0; i < n; ++i)
    if (std::strcmp(sqlite3_column_name(stmt_, i), nom) == 0) return i;
  // Names must match exactly, case included.
  throw std::logic_error(std::string("Colonne absente: ") + nom);
}

// A NULL column reads as 0 here and in reel.
std::int64_t Requete::entier(const char* nom) const { return sqlite3_column_int64(stmt_, colonne(nom)); }

double Requete::reel(const char* nom) const { return sqlite3_column_double(stmt_, colonne(nom)); }

// NULL and empty text look the same here; texte_ou_nul tells them apart.
std::string Requete::texte(const char* nom) const { return texte_ou_nul(nom).value_or(""); }

std::optional<std::string> Requete::texte_ou_nul(const char* nom) const {
  const int i = colonne(nom);
  if (sqlite3_column_type(stmt_, i) == SQLITE_NULL) return std::nullopt;
  // The text is fetched before its length, because fetching may convert the value: an integer 42
  // becomes "42", 2 bytes.
  const auto* octets = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  return std::string(octets, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)));
}

}  // namespace quillax::sqlite
