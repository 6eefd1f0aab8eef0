// The folders of each source tree are layers: an include runs from a folder to
// a folder of lower rank, never upward, sideways or round a cycle.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

namespace quillax::couches {
namespace {

namespace fs = std::filesystem;

// A folder of the tree, relative to its root ("" for the root itself), or one
// file of a folder that stands in a layer of its own.
struct Couche {
  std::string dossier;
  int rang;
};

// An arrow between two folders that runs against the ranks and is tolerated for now.
struct Exception {
  std::string de;
  std::string vers;
  bool operator<(const Exception& autre) const { return std::tie(de, vers) < std::tie(autre.de, autre.vers); }
};

struct Regles {
  std::vector<Couche> couches;
  std::vector<Exception> exceptions;
};

using Fleches = std::map<std::pair<std::string, std::string>, std::string>;  // arrow -> one include showing it

// ---------------------------------------------------------------------------
// The engine, backend/src: the layers from the bottom up.
const Regles MOTEUR{
    {
        {"base", 0},                // errors, files, numbers, text, JSON, pictures, randomness, session
        {"", 1},                    // the engine's fixed limits
        {"config", 1},              // address, settings table, system, data folder, token
        {"http", 1},                // the HTTP frame: service, connections, bodies
        {"services", 2},            // images, recognition, upload, credential store, commands
        {"bibliotheque", 3},        // SQLite, records, settings service, storage steps
        {"capture", 4},             // the capture core, its interfaces and the systems' logic
        {"plateformes/x11", 5},     // bindings to each system
        {"plateformes/wayland", 5},
        {"plateformes/mac", 5},
        {"plateformes/windows", 5},
        {"defilement", 5},          // the scrolling capture's sessions
        {"plateformes", 6},         // the factory picking the platform, the Linux adapter
        {"routes", 7},              // the route table and the routes
        {"processus", 8},           // program start, fallback streams, rights, parent watch
        // main, at the root where the application's development lookup recognises the sources.
        {"principal.cpp", 9},
    },
    {},
};

// ---------------------------------------------------------------------------
// The application, application/src: the layers from the bottom up. Screens
// that open other screens stand above them.
const Regles APPLICATION{
    {
        {"noyau", 0},                       // tasks, clock, log, data folder, fresh images, version
        {"moteur", 1},                      // the engine client, records, errors, supervisor, diagnostic
        {"apparence", 1},                   // theme, style sheet, tones
        {"annotations", 1},                 // annotation kinds, their JSON form and drawing
        {"plateforme", 1},                  // bindings: window control, shortcuts, system settings
        {"composants", 2},                  // generic widgets
        {"navigation", 3},                  // the page stack and its notification bar
        {"capture", 4},                     // the capture service
        {"ecrans", 5},                      // the context the screens take
        {"ecrans/commun", 6},               // screen-level widgets: diagnostic button, settings rows
        {"ecrans/autorisation", 7},         // one folder per screen
        {"ecrans/defilement", 7},
        {"ecrans/editeur", 7},
        {"ecrans/reglages", 7},
        {"ecrans/selecteur_fenetre", 7},
        {"ecrans/selecteur_zone", 7},
        {"ecrans/galerie", 8},              // opens the editor and the settings
        {"ecrans/demarrage", 9},            // opens the gallery or the permission screen
        {"bureau", 10},                     // tray, shortcuts dispatch, command-line actions, single instance
        {"coquille", 11},                   // program start, application object, composition root, self-test
    },
    {},
};
// ---------------------------------------------------------------------------

// The layer a file belongs to: itself when the rules name it, else its folder.
std::string couche_de(const fs::path& relatif, const std::set<std::string>& fichiers_a_part) {
  const std::string fichier = relatif.generic_string();
  return fichiers_a_part.count(fichier) ? fichier : relatif.parent_path().generic_string();
}

// The layer-to-layer arrows of a tree: each quoted include resolved as the
// compiler does (the including file's folder, then the root); includes found
// in neither (other trees, system, generated) are not arrows of this tree.
Fleches lire_fleches(const fs::path& racine, const Regles& regles) {
  std::set<std::string> fichiers_a_part;
  for (const auto& c : regles.couches)
    if (fs::path(c.dossier).has_extension()) fichiers_a_part.insert(c.dossier);
  static const std::regex inclusion(R"re(^\s*#\s*include\s*"([^"]+)")re");
  Fleches fleches;
  for (const auto& entree : fs::recursive_directory_iterator(racine)) {
    const auto extension = entree.path().extension();
    if (!entree.is_regular_file() || (extension != ".cpp" && extension != ".hpp" && extension != ".mm")) continue;
    const fs::path fichier = fs::relative(entree.path(), racine);
    std::ifstream flux(entree.path());
    std::string ligne;
    std::smatch trouve;
    while (std::getline(flux, ligne)) {
      if (!std::regex_search(ligne, trouve, inclusion)) continue;
      const fs::path cible = trouve[1].str();
      fs::path resolu;
      if (fs::exists(entree.path().parent_path() / cible)) resolu = fichier.parent_path() / cible;
      else if (fs::exists(racine / cible)) resolu = cible;
      else continue;
      const std::string de = couche_de(fichier, fichiers_a_part);
      const std::string vers = couche_de(resolu.lexically_normal(), fichiers_a_part);
      if (de != vers) fleches.try_emplace({de, vers}, fichier.generic_string() + " -> " + cible.generic_string());
    }
  }
  return fleches;
}

std::string nom(const std::string& couche) { return couche.empty() ? "(racine)" : couche; }

// Every fault of a tree against its rules, one line each; empty when it keeps them.
std::vector<std::string> fautes(const Fleches& fleches, const Regles& regles) {
  std::vector<std::string> trouvees;
  std::map<std::string, int> rangs;
  for (const auto& c : regles.couches) rangs[c.dossier] = c.rang;
  const std::set<Exception> permises(regles.exceptions.begin(), regles.exceptions.end());
  std::set<Exception> servies;

  std::map<std::string, std::vector<std::string>> suivants;
  for (const auto& [fleche, exemple] : fleches) {
    const auto& [de, vers] = fleche;
    for (const auto* d : {&de, &vers})
      if (!rangs.count(*d)) trouvees.push_back("dossier sans rang: " + nom(*d) + " (" + exemple + ")");
    if (!rangs.count(de) || !rangs.count(vers)) continue;
    if (permises.count({de, vers})) {
      servies.insert({de, vers});
      continue;
    }
    suivants[de].push_back(vers);
    if (rangs[vers] >= rangs[de]) {
      const std::string sens = rangs[vers] == rangs[de] ? "de même rang" : "supérieure";
      trouvees.push_back("inclusion vers une couche " + sens + ": " + nom(de) + " -> " + nom(vers) + " (" + exemple +
                         ")");
    }
  }
  for (const auto& e : permises)
    if (!servies.count(e))
      trouvees.push_back("exception qui ne sert plus, à retirer: " + nom(e.de) + " -> " + nom(e.vers));

  // Cycles among the arrows that are not exceptions (Tarjan's components).
  std::map<std::string, int> indice, bas;
  std::vector<std::string> pile;
  std::set<std::string> sur_pile;
  int compteur = 0;
  std::function<void(const std::string&)> visiter = [&](const std::string& v) {
    indice[v] = bas[v] = compteur++;
    pile.push_back(v);
    sur_pile.insert(v);
    for (const auto& w : suivants[v]) {
      if (!indice.count(w)) {
        visiter(w);
        bas[v] = std::min(bas[v], bas[w]);
      } else if (sur_pile.count(w)) {
        bas[v] = std::min(bas[v], indice[w]);
      }
    }
    if (bas[v] != indice[v]) return;
    std::vector<std::string> composante;
    std::string w;
    do {
      w = pile.back();
      pile.pop_back();
      sur_pile.erase(w);
      composante.push_back(nom(w));
    } while (w != v);
    if (composante.size() < 2) return;
    std::sort(composante.begin(), composante.end());
    std::string texte = "cycle entre dossiers:";
    for (const auto& d : composante) texte += " " + d;
    trouvees.push_back(texte);
  };
  std::vector<std::string> sommets;
  for (const auto& [de, vers] : suivants) sommets.push_back(de);
  for (const auto& v : sommets)
    if (!indice.count(v)) visiter(v);
  return trouvees;
}

std::string lignes(const std::vector<std::string>& textes) {
  std::string tout;
  for (const auto& t : textes) tout += t + "\n";
  return tout;
}

TEST(Couches, MoteurRespecteSesCouches) {
  const Fleches fleches = lire_fleches(fs::path(QUILLAX_RACINE) / "backend/src", MOTEUR);
  ASSERT_FALSE(fleches.empty());
  EXPECT_EQ(lignes(fautes(fleches, MOTEUR)), "");
}

TEST(Couches, ApplicationRespecteSesCouches) {
  const Fleches fleches = lire_fleches(fs::path(QUILLAX_RACINE) / "application/src", APPLICATION);
  ASSERT_FALSE(fleches.empty());
  EXPECT_EQ(lignes(fautes(fleches, APPLICATION)), "");
}

// The checker itself, on small graphs: each case names the fault it must find.
TEST(Couches, VerificateurTrouveChaqueFaute) {
  const Regles regles{{{"bas", 0}, {"milieu", 1}, {"voisin", 1}, {"haut", 2}}, {{"bas", "haut"}}};
  struct Cas {
    Fleches fleches;
    std::vector<std::string> attendues;
  };
  const Cas cas[] = {
      {{{{"haut", "milieu"}, "h"}, {{"milieu", "bas"}, "m"}, {{"bas", "haut"}, "b"}}, {}},
      {{{{"milieu", "haut"}, "x"}, {{"bas", "haut"}, "b"}},
       {"inclusion vers une couche supérieure: milieu -> haut (x)"}},
      {{{{"milieu", "voisin"}, "x"}, {{"voisin", "milieu"}, "y"}, {{"bas", "haut"}, "b"}},
       {"inclusion vers une couche de même rang: milieu -> voisin (x)",
        "inclusion vers une couche de même rang: voisin -> milieu (y)", "cycle entre dossiers: milieu voisin"}},
      {{{{"ailleurs", "bas"}, "z"}, {{"bas", "haut"}, "b"}}, {"dossier sans rang: ailleurs (z)"}},
      {{{{"haut", "bas"}, "h"}}, {"exception qui ne sert plus, à retirer: bas -> haut"}},
  };
  for (const auto& c : cas) {
    auto trouvees = fautes(c.fleches, regles);
    std::sort(trouvees.begin(), trouvees.end());
    auto attendues = c.attendues;
    std::sort(attendues.begin(), attendues.end());
    EXPECT_EQ(trouvees, attendues);
  }
}

}  // namespace
}  // namespace quillax::couches
