/*
 * Exercises the capture library on real SQLite files: schema, listing, search, recognition
 * results, deletions, purges, settings and the token store. Most tests use a fixture that isolates
 * the environment and creates the base, then act through the db and reglages functions. They open
 * a connection of their own to plant rows those functions would refuse, to provoke failures, or to
 * check what the functions do not show. Ids written out in the expectations rely on a fresh base
 * that numbers captures from 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "base/erreurs.hpp"
#include "base/temps.hpp"
#include "bibliotheque/db.hpp"
#include "bibliotheque/reglages.hpp"
#include "bibliotheque/sqlite.hpp"
#include "config/donnees.hpp"
#include "services/coffre.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using db::Fiche;

// GoogleTest builds a new fixture object for each test, so the base starts empty and compteur_
// starts at 0 every time.
class Bibliotheque : public ::testing::Test {
 protected:
  // Runs after the members are constructed, so isole_ is already in place when init_db opens the
  // base.
  void SetUp() override { db::init_db(); }

  // Records paths without creating any image file, which is enough for tests that look at rows
  // alone. The counter gives each capture of a test its own uuid: u1, u2 and so on.
  Fiche inserer(const std::string& ecran = "Écran 1 (800x600)", bool ephemere = false,
                const std::string& mode = "plein") {
    const std::string uuid = "u" + std::to_string(++compteur_);
    return db::inserer_capture(uuid, mode, "captures/" + uuid + ".png", "vignettes/" + uuid + ".png", 800, 600, 2.0,
                               ecran, ephemere);
  }

  // Goes around the db functions, so none of their checks apply. The connection lives for this one
  // call and keeps no lock on the base afterwards.
  static void executer_sql(const std::string& sql) {
    sqlite::Connexion c(config::chemin_base());
    c.executer(sql.c_str());
  }

  // Keeps the order of the list, so comparing ids checks the sorting as well as the content.
  static std::vector<std::int64_t> ids(const std::vector<Fiche>& fiches) {
    std::vector<std::int64_t> resultat;
    for (const auto& f : fiches) resultat.push_back(f.id);
    return resultat;
  }

  test::EnvironnementIsole isole_;
  int compteur_ = 0;
};

TEST_F(Bibliotheque, SchemaDansLOrdreDesColonnes) {
  std::vector<std::string> colonnes;
  std::string index;
  {
    // The inner block closes this connection and its statements before the test writes to the base
    // again.
    sqlite::Connexion c(config::chemin_base());
    // notnull is quoted because SQLite also has it as a keyword.
    sqlite::Requete r(c, "SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info('captures')");
    // Each column becomes one string, with NN for NOT NULL and =value for a default: echelle reads
    // "echelle REAL NN =1.0".
    while (r.ligne())
      colonnes.push_back(r.texte("name") + " " + r.texte("type") + (r.entier("notnull") ? " NN" : "") +
                         (r.texte_ou_nul("dflt_value") ? " =" + r.texte("dflt_value") : ""));
    sqlite::Requete i(c, "SELECT sql FROM sqlite_master WHERE name = 'idx_captures_cree'");
    if (i.ligne()) index = i.texte("sql");
  }
  // ocr_etat comes last, which is also where SQLite puts a column added to an existing table.
  EXPECT_EQ(colonnes, (std::vector<std::string>{
                          "id INTEGER", "uuid TEXT NN", "mode TEXT NN", "fichier TEXT NN", "fichier_annote TEXT",
                          "vignette TEXT", "annotations TEXT", "largeur INTEGER NN", "hauteur INTEGER NN",
                          "echelle REAL NN =1.0", "ecran TEXT", "epingle INTEGER NN =0", "ephemere INTEGER NN =0",
                          "ocr_texte TEXT", "cree_le TEXT NN", "ocr_etat TEXT"}));
  EXPECT_NE(index.find("ON captures(cree_le DESC)"), std::string::npos) << index;
  // Applying the schema again keeps the data.
  inserer();
  db::init_db();
  EXPECT_EQ(db::lister_captures().size(), 1u);
}

TEST_F(Bibliotheque, NouvelleFicheEtSonJson) {
  const Fiche f = inserer("Écran 1 (800x600)", true);
  EXPECT_EQ(f.id, 1);
  const Json j = db::fiche(f);
  EXPECT_EQ(j["uuid"], "u1");
  EXPECT_EQ(j["mode"], "plein");
  EXPECT_EQ(j["fichier"], "captures/u1.png");
  EXPECT_EQ(j["vignette"], "vignettes/u1.png");
  EXPECT_EQ(j["largeur"], 800);
  EXPECT_EQ(j["echelle"], 2.0);
  // The table stores 0 or 1, but the JSON must carry real booleans.
  EXPECT_EQ(j["epingle"], false);
  EXPECT_EQ(j["ephemere"], true);
  // annote is no column of the table: it is derived, and turns true once fichier_annote is set.
  EXPECT_EQ(j["annote"], false);
  EXPECT_TRUE(j["fichier_annote"].is_null());
  EXPECT_TRUE(j["annotations"].is_null());
  EXPECT_TRUE(j["ocr_texte"].is_null());
  // Local time to the second with a numeric offset, such as 2026-01-01T10:00:00+01:00.
  EXPECT_TRUE(std::regex_match(j["cree_le"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")));
  // Pins the order of the members too. ocr_etat is in the table but must not appear here.
  std::vector<std::string> membres;
  for (const auto& [cle, valeur] : j.items()) membres.push_back(cle);
  EXPECT_EQ(membres, (std::vector<std::string>{"id", "uuid", "mode", "fichier", "fichier_annote", "vignette",
                                               "annotations", "largeur", "hauteur", "echelle", "ecran", "epingle",
                                               "ephemere", "ocr_texte", "cree_le", "annote"}));
}

TEST_F(Bibliotheque, IdentifiantsJamaisReutilises) {
  inserer();
  const Fiche deuxieme = inserer();
  // Removes the highest id on purpose: without AUTOINCREMENT, SQLite would hand out 2 again to the
  // next row.
  ASSERT_TRUE(db::supprimer_capture(deuxieme.id));
  EXPECT_EQ(inserer().id, 3);
}

TEST_F(Bibliotheque, EpinglesDAbordPuisLesPlusRecentes) {
  std::vector<std::int64_t> epingles;
  for (int i = 0; i < 8; ++i) {
    const Fiche f = inserer();
    if (i % 3 == 0) {  // ids 1, 4 and 7
      db::maj_capture(f.id, Json{{"epingle", true}});
      epingles.push_back(f.id);
    }
  }
  // The limit applies after the sort: the pinned 7, 4 and 1 come first and one place is left for
  // 8. Cutting before sorting would have kept 8, 7, 6 and 5.
  EXPECT_EQ(ids(db::lister_captures(4)), (std::vector<std::int64_t>{7, 4, 1, 8}));
  EXPECT_EQ(ids(db::lister_captures()), (std::vector<std::int64_t>{7, 4, 1, 8, 6, 5, 3, 2}));
}

TEST_F(Bibliotheque, RechercheSansCasseNiAccentsSurTexteSourceEtMode) {
  // The three captures get ids 1, 2 and 3, which the table below uses.
  inserer("Écran 2 (1920x1080)");
  inserer("Zone", false, "zone");
  const Fiche avec_texte = inserer("Firefox · Page", false, "fenetre");
  db::maj_capture(avec_texte.id, Json{{"ocr_texte", "Facture 2026 réglée à 100%"}});

  struct Cas {
    const char* q;
    std::vector<std::int64_t> attendus;
  };
  // Each word must be found, in any order and possibly in different fields: "plein écran" takes
  // one from the mode and one from the source, while "facture zone" has its words in two captures
  // and finds none. Spaces and tabs both separate words, and a blank query lists everything. % and
  // _ are plain characters: as LIKE wildcards, "%" would return all three captures and "_cran"
  // would find the first.
  const Cas cas[] = {
      {"zone", {2}},          {"ZONE", {2}},          {"écran", {1}},         {"ecran", {1}},
      {"ÉCRAN", {1}},         {"cran", {1}},          {"1080", {1}},          {"facture", {3}},
      {"REGLEE", {3}},        {"fire", {3}},          {"fenêtre", {3}},       {"FENETRE", {3}},
      {"plein écran", {1}},   {"écran plein", {1}},   {"  2026\tfacture ", {3}}, {"facture zone", {}},
      {"%", {3}},             {"100%", {3}},          {"_cran", {}},          {"rien", {}},
      {"   ", {3, 2, 1}},
  };
  for (const auto& c : cas) EXPECT_EQ(ids(db::lister_captures(200, false, c.q)), c.attendus) << c.q;
}

// A word never spans two sources: "1080\nzone" is not one text.
TEST_F(Bibliotheque, UnMotNeChevauchePasDeuxSources) {
  const Fiche f = inserer("Source", false, "zone");
  db::maj_capture(f.id, Json{{"ocr_texte", "texte"}});
  // Fields glued together without a separator would let one of these two queries match. As
  // separate words, the same terms do find the capture.
  EXPECT_TRUE(db::lister_captures(200, false, "sourcetexte").empty());
  EXPECT_TRUE(db::lister_captures(200, false, "zonesource").empty());
  EXPECT_EQ(ids(db::lister_captures(200, false, "source texte")), (std::vector<std::int64_t>{f.id}));
}

TEST_F(Bibliotheque, TexteRechercheSuitLesEcrituresEtLesSuppressions) {
  const Fiche f = inserer();
  db::maj_capture(f.id, Json{{"ocr_texte", "premier"}});
  // The new text must replace the old one in the search, not be added to it.
  db::maj_capture(f.id, Json{{"ocr_texte", "second"}});
  EXPECT_TRUE(db::lister_captures(200, false, "premier").empty());
  EXPECT_EQ(ids(db::lister_captures(200, false, "second")), (std::vector<std::int64_t>{f.id}));
  // A null erases the text, and the search must forget it as well.
  db::maj_capture(f.id, Json{{"ocr_texte", nullptr}});
  EXPECT_TRUE(db::lister_captures(200, false, "second").empty());
  ASSERT_TRUE(db::supprimer_capture(f.id));
  sqlite::Connexion c(config::chemin_base());
  // Counted directly in the table, because a search row left without its capture might never show
  // in a listing.
  sqlite::Requete r(c, "SELECT count(*) AS n FROM recherche");
  ASSERT_TRUE(r.ligne());
  EXPECT_EQ(r.entier("n"), 0);
}

// The second of the two writes fails: the first is undone with it, so the
// text and what the search sees never part.
TEST_F(Bibliotheque, PanneEntreTexteEtTexteRechercheAnnuleLesDeux) {
  const Fiche f = inserer();
  db::maj_capture(f.id, Json{{"ocr_texte", "ancien"}});
  // Makes every insertion into recherche fail from here on, and with it any write that has to
  // refresh the search text.
  executer_sql("CREATE TRIGGER panne BEFORE INSERT ON recherche BEGIN SELECT RAISE(ABORT, 'panne'); END");

  EXPECT_THROW(db::maj_capture(f.id, Json{{"ocr_texte", "nouveau"}}), std::exception);
  EXPECT_EQ(db::obtenir_capture(f.id)->ocr_texte, "ancien");
  EXPECT_EQ(ids(db::lister_captures(200, false, "ancien")), (std::vector<std::int64_t>{f.id}));
  EXPECT_TRUE(db::lister_captures(200, false, "nouveau").empty());
  // A new capture also writes its search text, so it fails too, and its row in captures must not
  // survive alone.
  EXPECT_THROW(inserer(), std::exception);
  EXPECT_EQ(ids(db::lister_captures()), (std::vector<std::int64_t>{f.id}));

  executer_sql("DROP TRIGGER panne");
  // The same update passes once the trigger is gone, so the failed attempts left neither a lock
  // nor an open transaction behind.
  db::maj_capture(f.id, Json{{"ocr_texte", "nouveau"}});
  EXPECT_EQ(ids(db::lister_captures(200, false, "nouveau")), (std::vector<std::int64_t>{f.id}));
}

// A write in progress (the background recognition storing its text) holds
// the database; the gallery's listing reads what was committed without waiting.
TEST_F(Bibliotheque, LectureNAttendPasUneEcritureEnCours) {
  const Fiche f = inserer();
  sqlite::Connexion ecrivain(config::chemin_base());
  // With a rollback journal this lock would shut readers out as well. In write-ahead mode it stops
  // other writers only, and the reads below depend on that.
  ecrivain.executer("BEGIN EXCLUSIVE");
  ecrivain.executer("UPDATE captures SET ocr_texte = 'pas encore' WHERE id = 1");

  EXPECT_EQ(ids(db::lister_captures()), (std::vector<std::int64_t>{f.id}));
  // The update is made but not committed, so other connections must still see the old null.
  EXPECT_EQ(db::obtenir_capture(f.id)->ocr_texte, std::nullopt);
  ecrivain.executer("COMMIT");
  EXPECT_EQ(db::obtenir_capture(f.id)->ocr_texte, "pas encore");
}

// Uses no fixture, because SetUp would run init_db before the older table could be put in place.
TEST(BibliothequeAncienne, BaseSansTexteRechercheEstCompletee) {
  test::EnvironnementIsole isole;
  {
    // Lays down a captures table without ocr_etat and no recherche table at all, with two rows
    // already in it. The block closes the connection before init_db opens the base.
    sqlite::Connexion c(config::chemin_base());
    c.executer(
        "CREATE TABLE captures (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT UNIQUE NOT NULL, mode TEXT NOT NULL,"
        " fichier TEXT NOT NULL, fichier_annote TEXT, vignette TEXT, annotations TEXT, largeur INTEGER NOT NULL,"
        " hauteur INTEGER NOT NULL, echelle REAL NOT NULL DEFAULT 1.0, ecran TEXT, epingle INTEGER NOT NULL DEFAULT 0,"
        " ephemere INTEGER NOT NULL DEFAULT 0, ocr_texte TEXT, cree_le TEXT NOT NULL);"
        "CREATE TABLE reglages (cle TEXT PRIMARY KEY, valeur TEXT NOT NULL);"
        "INSERT INTO captures (uuid, mode, fichier, largeur, hauteur, ecran, ocr_texte, cree_le) VALUES"
        " ('a', 'plein', 'captures/a.png', 10, 10, 'Écran 1 (1920x1080)', NULL, '2026-01-01T10:00:00+01:00'),"
        " ('b', 'fenetre', 'captures/b.png', 10, 10, 'Terminal', 'Déjà reconnu', '2026-01-01T10:01:00+01:00');");
  }
  // Besides creating what is lacking, this has to build the search text of the rows already there:
  // "deja" must reach 'Déjà reconnu' although no db function ever wrote it.
  db::init_db();
  EXPECT_EQ(db::lister_captures(200, false, "ecran").size(), 1u);
  EXPECT_EQ(db::lister_captures(200, false, "deja fenêtre").size(), 1u);
  EXPECT_EQ(db::lister_captures(200, false, "").size(), 2u);
}

TEST_F(Bibliotheque, EphemeresCachesSaufParIdentifiant) {
  const Fiche gardee = inserer();
  const Fiche temporaire = inserer("", true);
  EXPECT_EQ(ids(db::lister_captures()), (std::vector<std::int64_t>{gardee.id}));
  // The second argument adds ephemeral captures to the listing, in their usual place by id.
  EXPECT_EQ(ids(db::lister_captures(200, true)), (std::vector<std::int64_t>{temporaire.id, gardee.id}));
  EXPECT_EQ(db::derniere_capture()->id, gardee.id);
  EXPECT_EQ(db::obtenir_capture(temporaire.id)->id, temporaire.id);
  EXPECT_FALSE(db::obtenir_capture(99));
}

TEST_F(Bibliotheque, DerniereCaptureAbsenteDansUneBibliothequeVide) {
  EXPECT_FALSE(db::derniere_capture());
  // An ephemeral capture alone still leaves the library without a last capture.
  inserer("", true);
  EXPECT_FALSE(db::derniere_capture());
}

TEST_F(Bibliotheque, MajNeTouchePasAuxChampsFixes) {
  const Fiche f = inserer();
  // Fixed fields are ignored without an error, and the capture comes back as it was.
  const auto inchangee = db::maj_capture(f.id, Json{{"mode", "zone"}, {"largeur", 1}, {"uuid", "x"}});
  ASSERT_TRUE(inchangee);
  EXPECT_EQ(*inchangee, f);

  // A fixed field among allowed ones does not reject the update: the two others are stored and
  // mode stays "plein".
  const auto annotee = db::maj_capture(
      f.id, Json{{"fichier_annote", "captures/u1_annote.png"}, {"annotations", "[]"}, {"mode", "zone"}});
  EXPECT_TRUE(annotee->annote());
  EXPECT_EQ(annotee->annotations, "[]");
  EXPECT_EQ(annotee->mode, "plein");

  // A null empties a field that may be null, and it reads back as an empty optional.
  const auto videe = db::maj_capture(f.id, Json{{"vignette", nullptr}, {"ephemere", true}});
  EXPECT_FALSE(videe->vignette);
  EXPECT_TRUE(videe->ephemere);

  // An unknown id gives an empty result and creates nothing.
  EXPECT_FALSE(db::maj_capture(404, Json{{"epingle", true}}));
}

TEST_F(Bibliotheque, SuppressionRendLaFicheUneSeuleFois) {
  const Fiche f = inserer();
  // The deleted record is returned whole, so its file paths can still be read once the row is
  // gone.
  EXPECT_EQ(db::supprimer_capture(f.id), f);
  EXPECT_FALSE(db::supprimer_capture(f.id));
}

// A background recognition stores its result only while the capture still waits
// for it: one done by hand meanwhile keeps its text and state.
TEST_F(Bibliotheque, ReconnaissanceDeFondNEcrasePasCelleALaMain) {
  struct Cas {
    const char* nom;
    bool jamais_essayee;    // stored before the engine recognised by itself
    bool a_la_main;         // recognised by hand after being taken from the queue
    std::string_view etat;  // the background's result
    bool notee;
    std::string etat_final;
    std::optional<std::string> texte_final;
  };
  // Each case takes a capture, possibly notes a result by hand, then notes the background's. In
  // main_puis_echec_du_fond the late failure must change neither "faite" nor the text "main".
  const Cas cas[] = {
      {"attente", false, false, db::ETAT_OCR_FAITE, true, "faite", "fond"},
      {"attente_echec", false, false, db::ETAT_OCR_ECHEC, true, "echec", std::nullopt},
      {"jamais_essayee", true, false, db::ETAT_OCR_FAITE, true, "faite", "fond"},
      {"main_pendant_attente", false, true, db::ETAT_OCR_FAITE, false, "faite", "main"},
      {"main_puis_echec_du_fond", false, true, db::ETAT_OCR_ECHEC, false, "faite", "main"},
      {"main_pendant_jamais_essayee", true, true, db::ETAT_OCR_FAITE, false, "faite", "main"},
  };
  // Reads the column itself, since the JSON of a capture leaves it out. A null state gives "NULL"
  // and a missing row "absente", so a failure shows which of the two happened.
  const auto etat = [](std::int64_t id) {
    sqlite::Connexion c(config::chemin_base());
    sqlite::Requete r(c, "SELECT ocr_etat FROM captures WHERE id = ?");
    r.lier(1, id);
    return r.ligne() ? r.texte_ou_nul("ocr_etat").value_or("NULL") : "absente";
  };
  for (const Cas& c : cas) {
    // Leaves a single candidate, so the next call can only take the capture of this case. Ids go
    // on growing, hence the comparisons with f.id and not with 1.
    executer_sql("DELETE FROM captures");
    const Fiche f = inserer();
    // A null state stands for a capture never tried; called with true, prochaine_a_reconnaitre
    // takes it too.
    if (c.jamais_essayee) executer_sql("UPDATE captures SET ocr_etat = NULL");
    const auto prise = db::prochaine_a_reconnaitre(true);
    ASSERT_TRUE(prise) << c.nom;
    ASSERT_EQ(prise->fiche.id, f.id) << c.nom;
    // The hand result goes in by id, between the taking and the noting, which is the overlap under
    // test.
    if (c.a_la_main) {
      ASSERT_TRUE(db::noter_reconnaissance(f.id, db::ETAT_OCR_FAITE, "main")) << c.nom;
    }
    // A failure comes with an empty text, and the capture must then keep a null text, not an empty
    // one.
    const std::string texte = c.etat == db::ETAT_OCR_FAITE ? "fond" : "";
    EXPECT_EQ(db::noter_reconnaissance(*prise, c.etat, texte), c.notee) << c.nom;
    EXPECT_EQ(etat(f.id), c.etat_final) << c.nom;
    EXPECT_EQ(db::obtenir_capture(f.id)->ocr_texte, c.texte_final) << c.nom;
    // The search finds the text that was kept, and only it.
    EXPECT_EQ(ids(db::lister_captures(10, false, "main")).size(), c.texte_final == "main" ? 1u : 0u) << c.nom;
    EXPECT_EQ(ids(db::lister_captures(10, false, "fond")).size(), c.texte_final == "fond" ? 1u : 0u) << c.nom;
  }
  // Deleted meanwhile: nothing to note.
  executer_sql("DELETE FROM captures");
  inserer();
  const auto prise = db::prochaine_a_reconnaitre(true);
  ASSERT_TRUE(prise);
  // Deleted between the taking and the noting: the result is dropped and the call returns false.
  db::supprimer_capture(prise->fiche.id);
  EXPECT_FALSE(db::noter_reconnaissance(*prise, db::ETAT_OCR_FAITE, "fond"));
}

// A crop deletes its temporary source only if nothing made it permanent since.
TEST_F(Bibliotheque, SuppressionDUneEphemereSeulementSiElleLEstEncore) {
  const auto temporaire = db::inserer_capture("t", "plein", "captures/t.png", "vignettes/t.png", 1, 1, 1, "", true);
  const auto annotee = db::inserer_capture("a", "plein", "captures/a.png", "vignettes/a.png", 1, 1, 1, "", true);
  const auto permanente = db::inserer_capture("p", "plein", "captures/p.png", "vignettes/p.png", 1, 1, 1);
  // Made permanent after insertion, so the deletion has to judge by the row as it is now, not by
  // how it began.
  db::maj_capture(annotee.id, Json{{"ephemere", false}, {"fichier_annote", "captures/a_annote.png"}});
  EXPECT_EQ(db::supprimer_si_ephemere(temporaire.id), temporaire);
  EXPECT_FALSE(db::obtenir_capture(temporaire.id));
  // A missing capture gives the same empty result as one that was kept.
  EXPECT_FALSE(db::supprimer_si_ephemere(temporaire.id));
  for (const auto& gardee : {annotee, permanente}) {
    EXPECT_FALSE(db::supprimer_si_ephemere(gardee.id)) << gardee.uuid;
    EXPECT_TRUE(db::obtenir_capture(gardee.id)) << gardee.uuid;
  }
}

TEST_F(Bibliotheque, PurgeHistoriqueGardeEpinglesEtEphemeres) {
  // 250 unpinned, 10 pinned and 2 ephemeral, in one transaction for speed.
  {
    sqlite::Connexion c(config::chemin_base());
    sqlite::Transaction t(c, true);
    sqlite::Requete r(c,
                      "INSERT INTO captures (uuid, mode, fichier, largeur, hauteur, epingle, ephemere, cree_le) "
                      "VALUES (?, 'plein', 'f', 1, 1, ?, ?, '2026-01-01T00:00:00+00:00')");
    // Multiples of 26 up to 260 give the 10 pinned rows, and 261 and 262 are the ephemeral ones.
    // The string behind the view is a temporary that lives until the end of the whole chained
    // statement, so it is still valid when executer runs.
    for (int i = 1; i <= 262; ++i)
      r.lier(1, std::string_view("p" + std::to_string(i)))
          .lier(2, std::int64_t{i % 26 == 0})
          .lier(3, std::int64_t{i > 260})
          .executer();
    t.valider();
  }
  const auto retirees = db::purger_historique(200);
  // Only the 250 ordinary captures count towards the limit: 250 - 200 = 50 go, and 262 - 50 = 212
  // stay.
  ASSERT_EQ(retirees.size(), 50u);
  for (const auto& f : retirees) {
    EXPECT_FALSE(f.epingle);
    EXPECT_FALSE(f.ephemere);
  }
  // The oldest go: every removed id is below every kept unpinned one.
  const auto restantes = db::lister_captures(5000, true);
  EXPECT_EQ(restantes.size(), 212u);
  // Starts at the largest value so that the first ordinary capture always replaces it.
  std::int64_t plus_petite_gardee = INT64_MAX;
  for (const auto& f : restantes)
    if (!f.epingle && !f.ephemere) plus_petite_gardee = std::min(plus_petite_gardee, f.id);
  for (const auto& f : retirees) EXPECT_LT(f.id, plus_petite_gardee);
  EXPECT_EQ(std::count_if(restantes.begin(), restantes.end(), [](const Fiche& f) { return f.epingle; }), 10);

  // A second purge at the same limit finds nothing more to remove.
  EXPECT_TRUE(db::purger_historique(200).empty());
  EXPECT_EQ(db::purger_historique(0).size(), 199u);  // a limit below 1 counts as 1
}

TEST_F(Bibliotheque, PurgeEphemeresStricteASixHeures) {
  // Read once and used for both the dates and the purge, so the age of exactly six hours does not
  // drift while the test runs.
  const std::time_t maintenant = std::time(nullptr);
  // Rewrites the date of a capture in the format the base stores, age seconds before maintenant.
  const auto horodater = [&](int id, std::time_t age) {
    executer_sql("UPDATE captures SET cree_le = '" + horodatage_local(maintenant - age) +
                 "' WHERE id = " + std::to_string(id));
  };
  inserer("", true);  // 1: exactly six hours old
  inserer("", true);  // 2: six hours and a second
  inserer("", false); // 3: old but kept in history
  inserer("", true);  // 4: fresh
  horodater(1, 6 * 3600);
  horodater(2, 6 * 3600 + 1);
  horodater(3, 48 * 3600);
  // The bound is strict: 21600 seconds old stays, 21601 goes. Capture 3 is 48 hours old but not
  // ephemeral, so this purge leaves it.
  EXPECT_EQ(ids(db::purger_ephemeres(6, maintenant)), (std::vector<std::int64_t>{2}));
  // The listing goes by id, not by date: 3 comes before 1 although it is now dated 42 hours
  // earlier.
  EXPECT_EQ(ids(db::lister_captures(200, true)), (std::vector<std::int64_t>{4, 3, 1}));
}

TEST_F(Bibliotheque, ReglagesNormalisesALaLectureEtALEcriture) {
  // Planted directly, since writing through reglages would have normalised the bad value and
  // dropped the unknown key.
  executer_sql("INSERT INTO reglages VALUES ('qualite', 'abc'), ('inconnu', 'x'), ('theme', 'sombre')");
  // Always gives the full set: absent keys get their default, 'abc' becomes "92", and the order is
  // that of the settings table, theme first.
  Json lus = reglages::lire();
  EXPECT_EQ(lus.size(), 16u);
  EXPECT_EQ(lus["qualite"], "92");
  EXPECT_EQ(lus["theme"], "sombre");
  EXPECT_FALSE(lus.contains("inconnu"));
  EXPECT_EQ(lus.begin().key(), "theme");

  // A partial write returns the full set too. The number 80 becomes text, "0" is raised to "1",
  // and theme keeps its earlier value.
  const Json ecrits = reglages::ecrire(Json{{"qualite", 80}, {"pas_un_reglage", "1"}, {"limite_historique", "0"}});
  EXPECT_EQ(ecrits.size(), 16u);
  EXPECT_EQ(ecrits["qualite"], "80");
  EXPECT_EQ(ecrits["limite_historique"], "1");
  EXPECT_EQ(ecrits["theme"], "sombre");

  sqlite::Connexion c(config::chemin_base());
  sqlite::Requete r(c, "SELECT count(*) AS n FROM reglages WHERE cle = 'pas_un_reglage'");
  ASSERT_TRUE(r.ligne());
  EXPECT_EQ(r.entier("n"), 0);
}

TEST_F(Bibliotheque, JetonCirranoHorsDeLaTable) {
  Json ecrits = reglages::ecrire(Json{{"cirrano_jeton", " secret "}});
  EXPECT_EQ(ecrits["cirrano_jeton"], "secret");
  // The trimmed token goes to the coffre, and the count below shows that no row of reglages holds
  // it.
  EXPECT_EQ(coffre::coffre().lire(), "secret");
  {
    sqlite::Connexion c(config::chemin_base());
    sqlite::Requete r(c, "SELECT count(*) AS n FROM reglages WHERE cle = 'cirrano_jeton'");
    ASSERT_TRUE(r.ligne());
    EXPECT_EQ(r.entier("n"), 0);
  }
  // The token has a file of its own in the data folder, readable and writable by its owner alone.
  const fs::path fichier = isole_.donnees() / "cirrano_jeton";
  EXPECT_EQ(fs::status(fichier).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // Writing an empty token removes it: the coffre then holds nothing, while the settings still
  // show the key with an empty string.
  reglages::ecrire(Json{{"cirrano_jeton", ""}});
  EXPECT_FALSE(coffre::coffre().lire());
  EXPECT_EQ(reglages::lire()["cirrano_jeton"], "");
}

TEST_F(Bibliotheque, JetonCirranoDUneAncienneVersionDeplaceDansLeCoffre) {
  executer_sql("INSERT INTO reglages VALUES ('cirrano_jeton', 'ancien')");
  // This read is what moves the token, so it has to come before the two checks on the coffre and
  // the table.
  EXPECT_EQ(reglages::lire()["cirrano_jeton"], "ancien");
  EXPECT_EQ(coffre::coffre().lire(), "ancien");
  sqlite::Connexion c(config::chemin_base());
  // Counts every row, so it also shows that reading does not write the defaults into the table.
  sqlite::Requete r(c, "SELECT count(*) AS n FROM reglages");
  ASSERT_TRUE(r.ligne());
  EXPECT_EQ(r.entier("n"), 0);
}

// A full database says what to do; what SQLite said stays in the detail.
TEST(BaseExpliquee, BasePleine) {
  test::DossierTemporaire dossier;
  sqlite::Connexion connexion(dossier.chemin() / "pleine.db");
  connexion.executer("CREATE TABLE t (x BLOB)");
  // Caps the file at 16 pages. At SQLite's default page size of 4096 bytes that is 65536 bytes,
  // far below the 64 × 4096 = 262144 the loop tries to store, so an insertion has to fail on the
  // way.
  connexion.executer("PRAGMA max_page_count = 16");
  try {
    for (int i = 0; i < 64; ++i) connexion.executer("INSERT INTO t VALUES (zeroblob(4096))");
    // Reached only if all 64 insertions succeed. An exception of another type is not caught below
    // and fails the test as well.
    FAIL() << "base jamais pleine";
  } catch (const ErreurExpliquee& e) {
    EXPECT_STREQ(e.what(), "Base de données pleine: libérez de la place sur le disque puis réessayez.");
    EXPECT_NE(e.detail().find("database or disk is full"), std::string::npos) << e.detail();
  }
}

}  // namespace
}  // namespace quillax
