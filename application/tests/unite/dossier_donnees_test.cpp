/*
 * Checks which data folder is picked for a given system and environment, and that the engine's own
 * rule leads to the same place. One table feeds both comparisons, and each row's variables are
 * served from a map, so those two tests don't depend on the real process environment. The last
 * test goes the other way: it sets real variables and calls the functions that take no arguments.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <map>
#include <string>

#include "config/donnees.hpp"
#include "noyau/dossier_donnees.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax {
namespace {

using Env = std::map<std::string, std::string>;

struct Cas {
  const char* nom;
  Systeme systeme;
  Env env;
  const char* attendu;
};

// An explicit QUILLAX_DONNEES is used as it stands, while XDG_DATA_HOME and APPDATA are parents
// that receive a subfolder: "/x/donnees" becomes "/x/donnees/quillax". An empty variable counts as
// absent, and macOS ignores XDG_DATA_HOME.
const Cas CAS[] = {
    {"variable choisie", Systeme::autre, {{"QUILLAX_DONNEES", "/srv/q"}, {"XDG_DATA_HOME", "/x"}}, "/srv/q"},
    {"variable vide ignorée", Systeme::autre, {{"QUILLAX_DONNEES", ""}}, "/home/ana/.local/share/quillax"},
    {"linux par défaut", Systeme::autre, {}, "/home/ana/.local/share/quillax"},
    {"linux XDG", Systeme::autre, {{"XDG_DATA_HOME", "/x/donnees"}}, "/x/donnees/quillax"},
    {"linux XDG vide", Systeme::autre, {{"XDG_DATA_HOME", ""}}, "/home/ana/.local/share/quillax"},
    {"macOS", Systeme::macOS, {{"XDG_DATA_HOME", "/x"}}, "/home/ana/Library/Application Support/Quillax"},
    {"macOS variable", Systeme::macOS, {{"QUILLAX_DONNEES", "/d"}}, "/d"},
    {"windows APPDATA", Systeme::windows, {{"APPDATA", "C:/Users/ana/AppData/Roaming"}},
     "C:/Users/ana/AppData/Roaming/Quillax"},
    {"windows sans APPDATA", Systeme::windows, {}, "/home/ana/Quillax"},
};

// The map is captured by value, so the returned function outlives its argument. A missing name
// gives nullopt but an empty value gives an empty string, which lets the table test both.
LireEnv lecteur(const Env& env) {
  return [env](const char* nom) -> std::optional<QString> {
    auto it = env.find(nom);
    if (it == env.end()) return std::nullopt;
    return QString::fromStdString(it->second);
  };
}

config::Systeme versMoteur(Systeme systeme) {
  switch (systeme) {
    case Systeme::macOS: return config::Systeme::MacOS;
    case Systeme::windows: return config::Systeme::Windows;
    case Systeme::autre: break;
  }
  return config::Systeme::Autre;
}

TEST(DossierDonnees, RegleParSysteme) {
  for (const Cas& c : CAS) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(emplacementDonnees(c.systeme, lecteur(c.env), QStringLiteral("/home/ana")), QString::fromUtf8(c.attendu));
  }
}

// The application and the engine must meet in one folder, whatever the system.
TEST(DossierDonnees, MemeRegleQueLeMoteur) {
  for (const Cas& c : CAS) {
    SCOPED_TRACE(c.nom);
    const config::LireEnv envMoteur = [env = c.env](const char* nom) -> std::optional<std::string> {
      auto it = env.find(nom);
      if (it == env.end()) return std::nullopt;
      return it->second;
    };
    const auto moteur = config::emplacement_donnees(versMoteur(c.systeme), envMoteur, "/home/ana");
    // Both sides are cleaned because the engine's path comes back with native separators, which
    // would differ on Windows for the same folder.
    EXPECT_EQ(QDir::cleanPath(emplacementDonnees(c.systeme, lecteur(c.env), QStringLiteral("/home/ana"))),
              QDir::cleanPath(QString::fromStdString(moteur.string())));
  }
}

TEST(DossierDonnees, LitLEnvironnementCourant) {
  // A value inherited from the session in either variable would win over HOME, so both are
  // neutralised before the default path is checked.
  test::VariableTemporaire donnees("QUILLAX_DONNEES", std::nullopt);
  test::VariableTemporaire xdg("XDG_DATA_HOME", std::nullopt);
  test::VariableTemporaire maison("HOME", "/tmp/maison-de-test");
  EXPECT_EQ(dossierMaison(), "/tmp/maison-de-test");
  EXPECT_EQ(dossierDonnees(), "/tmp/maison-de-test/.local/share/quillax");
  test::VariableTemporaire choisi("QUILLAX_DONNEES", "/tmp/donnees-de-test");
  EXPECT_EQ(dossierDonnees(), "/tmp/donnees-de-test");
}

}  // namespace
}  // namespace quillax
