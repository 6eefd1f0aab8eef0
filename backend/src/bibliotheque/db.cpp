/*
 * Stores captures, their searched text and the settings in one SQLite database. Each public
 * function opens its own connection, so calls share nothing but the file; init_db must run first,
 * as it makes the tables the others use. Functions that write open their transaction with true,
 * those that only read with false, and supprimer_si_ephemere relies on a single statement instead.
 * A capture's row and its folded text in recherche change in the same transaction, and
 * lister_captures searches that folded text. Background recognition takes a capture with
 * prochaine_a_reconnaitre and reports through noter_reconnaissance.
 */
#include "bibliotheque/db.hpp"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string_view>

#include "base/repli.hpp"
#include "base/temps.hpp"
#include "bibliotheque/sqlite.hpp"
#include "config/donnees.hpp"
#include "config/table_reglages.hpp"

namespace quillax::db {

namespace {

using sqlite::Connexion;
using sqlite::Requete;
using sqlite::Transaction;

// Each statement is skipped when its object exists, so the script can run at every start. ocr_etat
// is missing here on purpose of order: ajouter_colonnes adds it, on a new database too. The
// trigger lets code that deletes a capture ignore recherche.
constexpr const char* SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS captures (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    uuid TEXT UNIQUE NOT NULL,
    mode TEXT NOT NULL,
    fichier TEXT NOT NULL,
    fichier_annote TEXT,
    vignette TEXT,
    annotations TEXT,
    largeur INTEGER NOT NULL,
    hauteur INTEGER NOT NULL,
    echelle REAL NOT NULL DEFAULT 1.0,
    ecran TEXT,
    epingle INTEGER NOT NULL DEFAULT 0,
    ephemere INTEGER NOT NULL DEFAULT 0,
    ocr_texte TEXT,
    cree_le TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_captures_cree ON captures(cree_le DESC);
-- The listing's order: the first rows come without sorting the whole table.
CREATE INDEX IF NOT EXISTS idx_captures_liste ON captures(ephemere, epingle DESC, id DESC);
-- The searched text of each capture, case and accents folded; written in the
-- transaction that writes the text it shadows.
CREATE TABLE IF NOT EXISTS recherche (
    id INTEGER PRIMARY KEY,
    texte TEXT NOT NULL
);
CREATE TRIGGER IF NOT EXISTS recherche_suit_suppression AFTER DELETE ON captures
BEGIN
    DELETE FROM recherche WHERE id = OLD.id;
END;
CREATE TABLE IF NOT EXISTS reglages (
    cle TEXT PRIMARY KEY,
    valeur TEXT NOT NULL
);
)sql";

// Reads the current row, so ligne() must have returned true before. Columns are found by name:
// SELECT * works wherever a later column such as ocr_etat stands.
Fiche lire_fiche(const Requete& r) {
  Fiche f;
  f.id = r.entier("id");
  f.uuid = r.texte("uuid");
  f.mode = r.texte("mode");
  f.fichier = r.texte("fichier");
  f.fichier_annote = r.texte_ou_nul("fichier_annote");
  f.vignette = r.texte_ou_nul("vignette");
  f.annotations = r.texte_ou_nul("annotations");
  f.largeur = r.entier("largeur");
  f.hauteur = r.entier("hauteur");
  f.echelle = r.reel("echelle");
  f.ecran = r.texte_ou_nul("ecran");
  f.epingle = r.entier("epingle") != 0;
  f.ephemere = r.entier("ephemere") != 0;
  f.ocr_texte = r.texte_ou_nul("ocr_texte");
  f.cree_le = r.texte("cree_le");
  return f;
}

// Steps the statement to its end, so the rows are all collected before a caller starts deleting
// them.
std::vector<Fiche> toutes(Requete& r) {
  std::vector<Fiche> fiches;
  while (r.ligne()) fiches.push_back(lire_fiche(r));
  return fiches;
}

// Takes the caller's connection, so within a transaction it sees what that transaction has just
// written.
std::optional<Fiche> par_id(Connexion& c, std::int64_t cid) {
  Requete r(c, "SELECT * FROM captures WHERE id = ?");
  r.lier(1, cid);
  if (!r.ligne()) return std::nullopt;
  return lire_fiche(r);
}

// One prepared statement serves the whole list, with the id bound anew for each record; an empty
// list deletes nothing.
void supprimer_par_id(Connexion& c, const std::vector<Fiche>& fiches) {
  Requete r(c, "DELETE FROM captures WHERE id = ?");
  for (const Fiche& f : fiches) r.lier(1, f.id).executer();
}

// The label a card shows for a mode, which the user will type.
std::string_view libelle_mode(std::string_view mode) {
  if (mode == "plein") return "Plein écran";
  if (mode == "fenetre") return "Fenêtre";
  // Any other mode is its own label; the view then still points into the caller's text.
  return mode;
}

// One line per source, so that no word of a search matches across two.
void ecrire_recherche(Connexion& c, std::int64_t id, std::string_view mode, const std::optional<std::string>& ecran,
                      const std::optional<std::string>& ocr_texte) {
  // Mode "plein" on screen "HDMI-1" without recognised text gives, once folded, the lines "plein",
  // "plein ecran", "hdmi-1" and an empty one. Search words are cut at blanks, line ends included,
  // so none can span two lines.
  std::string texte = std::string(mode) + "\n" + std::string(libelle_mode(mode)) + "\n" + ecran.value_or("") + "\n" +
                      ocr_texte.value_or("");
  // The same statement serves the first write and later ones: a row with this id is replaced.
  Requete(c, "INSERT OR REPLACE INTO recherche (id, texte) VALUES (?, ?)")
      .lier(1, id)
      .lier(2, std::string_view(replier(texte)))
      .executer();
}

// contient(texte, mot): 1 when the text holds the word, byte for byte. SQLite's
// instr compares at every byte; memmem skips ahead, several times faster over
// the library's whole text.
void contient(sqlite3_context* contexte, int, sqlite3_value** valeurs) {
  // The text is asked for before its size: sqlite3_value_bytes then counts the bytes of that UTF-8
  // form. A null argument gives no pointer and counts as not found.
  const auto* texte = sqlite3_value_text(valeurs[0]);
  const auto* mot = sqlite3_value_text(valeurs[1]);
  if (!texte || !mot) return sqlite3_result_int(contexte, 0);
  const auto taille = static_cast<std::size_t>(sqlite3_value_bytes(valeurs[0]));
  const auto longueur = static_cast<std::size_t>(sqlite3_value_bytes(valeurs[1]));
  sqlite3_result_int(contexte, memmem(texte, taille, mot, longueur) != nullptr);
}

// SQLite keeps such functions per connection, so each connection whose SQL names contient must
// install it first.
void installer_contient(Connexion& c) {
  if (sqlite3_create_function_v2(c.brut(), "contient", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                 nullptr, contient, nullptr, nullptr, nullptr) != SQLITE_OK)
    c.echouer("contient");
}

// No stored row counts as on. A stored value is normalised before the comparison, so what decides
// is its normalised form, not the raw text.
bool reconnaissance_auto_active(Connexion& c) {
  Requete r(c, "SELECT valeur FROM reglages WHERE cle = 'ocr_auto'");
  return !r.ligne() || config::normaliser_reglage("ocr_auto", r.texte("valeur")) == "1";
}

// Columns added since the first schema, for databases made before them.
void ajouter_colonnes(Connexion& c) {
  bool etat = false;
  {
    // The inner block ends this statement before the table it describes is altered.
    Requete r(c, "SELECT name FROM pragma_table_info('captures')");
    while (r.ligne()) etat = etat || r.texte("name") == "ocr_etat";
  }
  // With the column present the update below is skipped too, so it runs once in a database's life.
  if (etat) return;
  c.executer("ALTER TABLE captures ADD COLUMN ocr_etat TEXT");
  // Text recognised by hand before: nothing left to try on those.
  c.executer("UPDATE captures SET ocr_etat = 'faite' WHERE ocr_texte IS NOT NULL");
}

// Captures without searched text: those of a database made before the search
// folded its text.
void completer_recherche(Connexion& c) {
  // Captures that have their row are passed over, so a start after a completed one has nothing
  // left to fold.
  Requete r(c, "SELECT id, mode, ecran, ocr_texte FROM captures WHERE id NOT IN (SELECT id FROM recherche)");
  while (r.ligne()) ecrire_recherche(c, r.entier("id"), r.texte("mode"), r.texte_ou_nul("ecran"), r.texte_ou_nul("ocr_texte"));
}

// An absent text becomes a JSON null, so its key still appears in the record.
Json nul_ou(const std::optional<std::string>& texte) { return texte ? Json(*texte) : Json(nullptr); }

// SQLite has no boolean or structured type: true is bound as 1, and a list such as [1,2] as the
// text "[1,2]".
void lier_json(Requete& r, int position, const Json& valeur) {
  if (valeur.is_null()) r.lier_nul(position);
  else if (valeur.is_boolean()) r.lier(position, std::int64_t{valeur.get<bool>() ? 1 : 0});
  else if (valeur.is_number_integer()) r.lier(position, valeur.get<std::int64_t>());
  else if (valeur.is_number_float()) r.lier(position, valeur.get<double>());
  else if (valeur.is_string()) r.lier(position, std::string_view(valeur.get_ref<const std::string&>()));
  else r.lier(position, std::string_view(valeur.dump()));
}

}  // namespace

// "annote" is computed from the record rather than read from a column, and ocr_etat is not given
// out.
Json fiche(const Fiche& f) {
  Json j;
  j["id"] = f.id;
  j["uuid"] = f.uuid;
  j["mode"] = f.mode;
  j["fichier"] = f.fichier;
  j["fichier_annote"] = nul_ou(f.fichier_annote);
  j["vignette"] = nul_ou(f.vignette);
  j["annotations"] = nul_ou(f.annotations);
  j["largeur"] = f.largeur;
  j["hauteur"] = f.hauteur;
  j["echelle"] = f.echelle;
  j["ecran"] = nul_ou(f.ecran);
  j["epingle"] = f.epingle;
  j["ephemere"] = f.ephemere;
  j["ocr_texte"] = nul_ou(f.ocr_texte);
  j["cree_le"] = f.cree_le;
  j["annote"] = f.annote();
  return j;
}

void init_db() {
  // SQLite would make a new database readable by all; it takes an empty file
  // as a new database, and its journals take the database's rights.
  const std::string chemin = config::chemin_base().string();
  // O_EXCL makes the call fail on a database that already exists, which is then left untouched;
  // the failure itself is ignored and the connection below opens the file.
  if (const int fd = open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); fd >= 0) close(fd);
  Connexion c(chemin);
  // Readers never wait behind a writer (the background recognition writes
  // while the gallery lists); the mode is kept in the file.
  c.executer("PRAGMA journal_mode=WAL");
  // One commit for the whole schema: each one waits for the disk.
  Transaction t(c, true);
  c.executer(SCHEMA);
  // Must come before the index below, which names ocr_etat; on a new database the schema alone
  // does not have that column.
  ajouter_colonnes(c);
  c.executer("CREATE INDEX IF NOT EXISTS idx_captures_ocr ON captures(ocr_etat, id)");
  completer_recherche(c);
  t.valider();
}

// Inserts the row, reads it back and writes its searched text in one transaction, so no other
// connection sees a capture that a search would miss.
Fiche inserer_capture(const std::string& uuid, const std::string& mode, const std::string& fichier,
                      const std::string& vignette, std::int64_t largeur, std::int64_t hauteur,
                      double echelle, const std::string& ecran, bool ephemere) {
  Connexion c(config::chemin_base());
  Transaction t(c, true);
  Requete r(c,
            "INSERT INTO captures (uuid, mode, fichier, vignette, largeur, hauteur, echelle, ecran, ephemere, "
            "cree_le, ocr_etat) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  r.lier(1, std::string_view(uuid))
      .lier(2, std::string_view(mode))
      .lier(3, std::string_view(fichier))
      .lier(4, std::string_view(vignette))
      .lier(5, largeur)
      .lier(6, hauteur)
      .lier(7, echelle)
      .lier(8, std::string_view(ecran))
      .lier(9, std::int64_t{ephemere ? 1 : 0})
      .lier(10, std::string_view(maintenant_local()));
  // A temporary capture is cropped or dropped, never read as it is; one
  // stored while recognition by itself is off waits, as older captures do,
  // for an idle engine once it is on.
  if (ephemere || !reconnaissance_auto_active(c)) r.lier_nul(11);
  else r.lier(11, std::string_view(ETAT_OCR_ATTENTE));
  r.executer();
  // The last row id belongs to this connection, so an insert made elsewhere cannot change it.
  // Reading the row back brings the values the table filled in, such as the id and the default
  // epingle.
  Fiche f = *par_id(c, sqlite3_last_insert_rowid(c.brut()));
  ecrire_recherche(c, f.id, f.mode, f.ecran, f.ocr_texte);
  t.valider();
  return f;
}

// Each word of q must be found, in any order and anywhere in the text, even inside a longer word.
// With no word in q the recherche table is not joined and the listing is unfiltered.
std::vector<Fiche> lister_captures(std::int64_t limite, bool inclure_ephemeres, const std::string& q) {
  const std::vector<std::string> mots = mots_replies(q);
  std::string sql = "SELECT captures.* FROM captures";
  if (!mots.empty()) sql += " JOIN recherche ON recherche.id = captures.id";
  sql += " WHERE 1";
  if (!inclure_ephemeres) sql += " AND captures.ephemere = 0";
  // Not LIKE: "%" and "_" are letters like the others.
  for (std::size_t i = 0; i < mots.size(); ++i) sql += " AND contient(recherche.texte, ?" + std::to_string(i + 2) + ")";
  // The limit is ?1 whatever the number of words, which start at ?2: "Écran hdmi" binds "ecran" to
  // ?2 and "hdmi" to ?3.
  sql += " ORDER BY captures.epingle DESC, captures.id DESC LIMIT ?1";
  Connexion c(config::chemin_base());
  // Needed before the statement is prepared, as SQLite resolves function names at that point.
  installer_contient(c);
  Transaction t(c, false);
  Requete r(c, sql.c_str());
  // SQLite reads a negative limit as no limit.
  r.lier(1, limite);
  for (std::size_t i = 0; i < mots.size(); ++i) r.lier(static_cast<int>(i + 2), std::string_view(mots[i]));
  auto fiches = toutes(r);
  t.valider();
  return fiches;
}

std::optional<Fiche> obtenir_capture(std::int64_t cid) {
  Connexion c(config::chemin_base());
  Transaction t(c, false);
  auto f = par_id(c, cid);
  t.valider();
  return f;
}

std::optional<Fiche> derniere_capture() {
  Connexion c(config::chemin_base());
  Transaction t(c, false);
  // AUTOINCREMENT ids grow with each insertion, so the highest one is the latest capture stored.
  Requete r(c, "SELECT * FROM captures WHERE ephemere = 0 ORDER BY id DESC LIMIT 1");
  std::optional<Fiche> f;
  if (r.ligne()) f = lire_fiche(r);
  t.valider();
  return f;
}

// Keys outside CHAMPS_MODIFIABLES are ignored. When nothing is kept, or champs is not an object,
// no update runs and the record is returned as it stands; an unknown id gives nothing.
std::optional<Fiche> maj_capture(std::int64_t cid, const Json& champs) {
  std::vector<std::pair<std::string, Json>> retenus;
  if (champs.is_object())
    for (const char* nom : CHAMPS_MODIFIABLES)
      if (auto it = champs.find(nom); it != champs.end()) retenus.emplace_back(nom, *it);

  Connexion c(config::chemin_base());
  Transaction t(c, true);
  if (!retenus.empty()) {
    // Column names come from CHAMPS_MODIFIABLES only, never from the caller.
    std::string sql = "UPDATE captures SET ";
    // Two kept fields a and b give "a = ?1, b = ?2" and the id becomes ?3. The numbers follow the
    // order of retenus, which the binding loop below must share.
    for (std::size_t i = 0; i < retenus.size(); ++i)
      sql += (i ? ", " : "") + retenus[i].first + " = ?" + std::to_string(i + 1);
    sql += " WHERE id = ?" + std::to_string(retenus.size() + 1);
    Requete r(c, sql.c_str());
    for (std::size_t i = 0; i < retenus.size(); ++i) lier_json(r, static_cast<int>(i + 1), retenus[i].second);
    r.lier(static_cast<int>(retenus.size() + 1), cid).executer();
  }
  auto f = par_id(c, cid);
  const bool texte_change = std::any_of(retenus.begin(), retenus.end(), [](const auto& champ) { return champ.first == "ocr_texte"; });
  // The record was read after the update, so the new text is what gets folded. Other changes skip
  // this work.
  if (f && texte_change) ecrire_recherche(c, f->id, f->mode, f->ecran, f->ocr_texte);
  t.valider();
  return f;
}

std::optional<Fiche> supprimer_capture(std::int64_t cid) {
  Connexion c(config::chemin_base());
  Transaction t(c, true);
  // Read before the deletion, since the caller gets the record that was removed; an unknown id
  // deletes nothing and returns nothing.
  auto f = par_id(c, cid);
  if (f) Requete(c, "DELETE FROM captures WHERE id = ?").lier(1, cid).executer();
  t.valider();
  return f;
}

std::optional<Fiche> supprimer_si_ephemere(std::int64_t cid) {
  Connexion c(config::chemin_base());
  // One statement: an annotation that made it permanent meanwhile keeps it.
  Requete r(c, "DELETE FROM captures WHERE id = ? AND ephemere = 1 RETURNING *");
  r.lier(1, cid);
  // Running the statement to its end completes the deletion, and outside a transaction SQLite then
  // commits it by itself. The id is unique, so there is one row at most.
  auto fiches = toutes(r);
  if (fiches.empty()) return std::nullopt;
  return fiches.front();
}

// Keeps the newest captures up to the limit and returns the ones deleted. Pinned and temporary
// captures neither count toward the limit nor get deleted.
std::vector<Fiche> purger_historique(std::int64_t limite) {
  Connexion c(config::chemin_base());
  Transaction t(c, true);
  // SQLite accepts OFFSET only after a LIMIT, and -1 means no limit. With limite 3 and ids 9, 8,
  // 7, 6, 5, the first three are skipped and 6 and 5 are returned.
  Requete r(c, "SELECT * FROM captures WHERE epingle = 0 AND ephemere = 0 ORDER BY id DESC LIMIT -1 OFFSET ?");
  // Zero or a negative limit counts as 1, so the newest unpinned capture stays.
  r.lier(1, std::max<std::int64_t>(limite, 1));
  auto fiches = toutes(r);
  supprimer_par_id(c, fiches);
  t.valider();
  return fiches;
}

std::vector<Fiche> purger_ephemeres(int age_max_heures, std::optional<std::time_t> maintenant) {
  const std::time_t instant = maintenant.value_or(std::time(nullptr));
  // The threshold is written as text because cree_le is stored as text and compared as such. An
  // age of 2 hours takes 7200 seconds off; the cast comes first so that the product is computed in
  // time_t.
  const std::string seuil = horodatage_local(instant - static_cast<std::time_t>(age_max_heures) * 3600);
  Connexion c(config::chemin_base());
  Transaction t(c, true);
  Requete r(c, "SELECT * FROM captures WHERE ephemere = 1 AND cree_le < ?");
  r.lier(1, std::string_view(seuil));
  auto fiches = toutes(r);
  supprimer_par_id(c, fiches);
  t.valider();
  return fiches;
}

// Captures marked as waiting come first, oldest to newest. Only when there are none, and anciennes
// allows it, is one without a state taken, newest first. Nothing is marked here: the same capture
// comes back until its state changes.
std::optional<EnFile> prochaine_a_reconnaitre(bool anciennes) {
  Connexion c(config::chemin_base());
  Transaction t(c, false);
  std::optional<EnFile> prise;
  {
    Requete r(c, "SELECT * FROM captures WHERE ocr_etat = ? AND ephemere = 0 ORDER BY id LIMIT 1");
    r.lier(1, std::string_view(ETAT_OCR_ATTENTE));
    // The state is kept beside the record so that noter_reconnaissance can check that it has not
    // changed meanwhile.
    if (r.ligne()) prise = EnFile{lire_fiche(r), r.texte_ou_nul("ocr_etat")};
  }
  if (!prise && anciennes) {
    Requete r(c, "SELECT * FROM captures WHERE ocr_etat IS NULL AND ephemere = 0 ORDER BY id DESC LIMIT 1");
    if (r.ligne()) prise = EnFile{lire_fiche(r), r.texte_ou_nul("ocr_etat")};
  }
  t.valider();
  return prise;
}

namespace {

// avant: the state the capture must still be in (its pointee empty for
// none); null for any.
bool noter(std::int64_t cid, std::string_view etat, const std::string& texte, const std::optional<std::string>* avant) {
  Connexion c(config::chemin_base());
  Transaction t(c, true);
  {
    // IS, unlike =, holds between two nulls, so a capture without a state can be matched as well.
    Requete r(c, avant ? "UPDATE captures SET ocr_etat = ?1 WHERE id = ?2 AND ocr_etat IS ?3"
                       : "UPDATE captures SET ocr_etat = ?1 WHERE id = ?2");
    r.lier(1, etat).lier(2, cid);
    // ?3 exists only in the first form of the statement, so it is bound only when avant is given.
    if (avant && *avant) r.lier(3, std::string_view(**avant));
    else if (avant) r.lier_nul(3);
    r.executer();
  }
  // Read at once, since the next update would replace this count. Zero means that the capture is
  // gone or its state has moved on; the text is then not stored.
  const bool notee = sqlite3_changes(c.brut()) > 0;
  // An empty text still records the state but leaves any earlier ocr_texte in place.
  if (notee && !texte.empty()) {
    Requete(c, "UPDATE captures SET ocr_texte = ? WHERE id = ?").lier(1, std::string_view(texte)).lier(2, cid).executer();
    if (const auto f = par_id(c, cid)) ecrire_recherche(c, f->id, f->mode, f->ecran, f->ocr_texte);
  }
  t.valider();
  return notee;
}

}  // namespace

bool noter_reconnaissance(std::int64_t cid, std::string_view etat, const std::string& texte) {
  // The null pointer drops the check on the earlier state: whatever it was, it is overwritten.
  return noter(cid, etat, texte, nullptr);
}

bool noter_reconnaissance(const EnFile& prise, std::string_view etat, const std::string& texte) {
  // This pointer is never null, so the check always applies; an empty prise.etat requires that the
  // capture still has no state.
  return noter(prise.fiche.id, etat, texte, &prise.etat);
}

std::vector<std::pair<std::string, std::string>> lignes_reglages() {
  std::vector<std::pair<std::string, std::string>> lignes;
  Connexion c(config::chemin_base());
  Transaction t(c, false);
  // Values come out as stored, without being normalised here.
  Requete r(c, "SELECT cle, valeur FROM reglages");
  while (r.ligne()) lignes.emplace_back(r.texte("cle"), r.texte("valeur"));
  t.valider();
  return lignes;
}

// The lines are written in order under a single commit; when a key appears twice, the later value
// stays.
void ecrire_lignes_reglages(const std::vector<std::pair<std::string, std::string>>& lignes) {
  Connexion c(config::chemin_base());
  Transaction t(c, true);
  Requete r(c, "INSERT OR REPLACE INTO reglages (cle, valeur) VALUES (?, ?)");
  for (const auto& [cle, valeur] : lignes) {
    r.lier(1, std::string_view(cle)).lier(2, std::string_view(valeur)).executer();
  }
  t.valider();
}

// A key that has no row is no error. Once removed, "ocr_auto" counts as on again for
// reconnaissance_auto_active.
void supprimer_reglage(std::string_view cle) {
  Connexion c(config::chemin_base());
  Transaction t(c, true);
  Requete(c, "DELETE FROM reglages WHERE cle = ?").lier(1, cle).executer();
  t.valider();
}

}  // namespace quillax::db
