/*
 * Builds the settings as one JSON object of texts from three layers: the defaults, then the rows
 * of the settings table, then the token from the credential store, each overriding the one before.
 * Writing splits them again, table rows in one batch and the token apart, and ends with a read, so
 * the caller gets what is now stored.
 */
#include "bibliotheque/reglages.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bibliotheque/db.hpp"
#include "bibliotheque/reconnaissance_auto.hpp"
#include "config/table_reglages.hpp"
#include "services/coffre.hpp"

namespace quillax::reglages {

namespace {

constexpr std::string_view CLE_JETON_CIRRANO = "cirrano_jeton";

// A token written into the table by an earlier version moves to the credential store.
void migrer_jeton_cirrano(const std::string& valeur) {
  // A token already in the store wins over the row. The row goes last: if the store throws, it
  // remains for the next read to move.
  auto& coffre = coffre::coffre();
  if (!coffre.lire() && !valeur.empty()) coffre.ecrire(valeur);
  db::supprimer_reglage(CLE_JETON_CIRRANO);
}

}  // namespace

Json lire() {
  Json reglages;
  for (const auto& r : config::REGLAGES_DEFAUT()) reglages[std::string(r.cle)] = std::string(r.defaut);

  std::optional<std::string> jeton_en_table;
  for (const auto& [cle, valeur] : db::lignes_reglages()) {
    // A row with an unknown key is skipped, not deleted.
    if (!config::trouver_reglage(cle)) continue;
    if (cle == CLE_JETON_CIRRANO) jeton_en_table = valeur;
    reglages[cle] = config::normaliser_reglage(cle, valeur);
  }
  if (jeton_en_table) migrer_jeton_cirrano(*jeton_en_table);
  if (auto jeton = coffre::coffre().lire()) reglages[std::string(CLE_JETON_CIRRANO)] = *jeton;
  return reglages;
}

Json ecrire(const Json& nouveaux) {
  std::optional<std::string> jeton_cirrano;
  std::vector<std::pair<std::string, std::string>> lignes;
  // Anything but an object changes no setting.
  if (nouveaux.is_object()) {
    for (const auto& [cle, valeur] : nouveaux.items()) {
      if (!config::trouver_reglage(cle)) continue;
      std::string normalise = config::normaliser_reglage(cle, valeur);
      if (cle == CLE_JETON_CIRRANO) jeton_cirrano = std::move(normalise);
      else lignes.emplace_back(cle, std::move(normalise));
    }
  }
  db::ecrire_lignes_reglages(lignes);
  // Recognition turned on starts now, not at the thread's next look.
  reconnaissance_auto::signaler();
  // When nouveaux lacks the key, the stored token stays untouched.
  if (jeton_cirrano) {
    if (jeton_cirrano->empty()) coffre::coffre().effacer();
    else coffre::coffre().ecrire(*jeton_cirrano);
  }
  return lire();
}

}  // namespace quillax::reglages
