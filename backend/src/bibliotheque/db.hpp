#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.hpp"

namespace quillax::db {

// One row of the captures table.
struct Fiche {
  std::int64_t id = 0;
  std::string uuid;
  std::string mode;
  std::string fichier;
  std::optional<std::string> fichier_annote;
  std::optional<std::string> vignette;
  std::optional<std::string> annotations;
  std::int64_t largeur = 0;
  std::int64_t hauteur = 0;
  double echelle = 1.0;
  std::optional<std::string> ecran;
  bool epingle = false;
  bool ephemere = false;
  std::optional<std::string> ocr_texte;
  std::string cree_le;

  bool annote() const { return fichier_annote && !fichier_annote->empty(); }
  bool operator==(const Fiche&) const = default;
};

// The capture record: one member per column, then `annote`.
Json fiche(const Fiche& ligne);

// Fields that an update may change; the others are fixed once written.
inline constexpr const char* CHAMPS_MODIFIABLES[] = {"epingle",     "ephemere",    "vignette",
                                                     "ocr_texte",   "annotations", "fichier_annote"};

void init_db();

Fiche inserer_capture(const std::string& uuid, const std::string& mode, const std::string& fichier,
                      const std::string& vignette, std::int64_t largeur, std::int64_t hauteur,
                      double echelle, const std::string& ecran = "", bool ephemere = false);
// q: words that must all appear, each anywhere in the recognised text, the
// source or the mode (its code or its label), whatever their case and accents.
std::vector<Fiche> lister_captures(std::int64_t limite = 200, bool inclure_ephemeres = false,
                                   const std::string& q = "");
std::optional<Fiche> obtenir_capture(std::int64_t cid);
std::optional<Fiche> derniere_capture();
// champs: a JSON object; members outside CHAMPS_MODIFIABLES are dropped, null sets NULL.
std::optional<Fiche> maj_capture(std::int64_t cid, const Json& champs);
std::optional<Fiche> supprimer_capture(std::int64_t cid);
// Deletes the capture only while it is still ephemeral; its record when it did.
std::optional<Fiche> supprimer_si_ephemere(std::int64_t cid);
std::vector<Fiche> purger_historique(std::int64_t limite);
// maintenant: the current time, given by tests; the clock otherwise.
std::vector<Fiche> purger_ephemeres(int age_max_heures = 6, std::optional<std::time_t> maintenant = std::nullopt);

// The queue of recognitions lives in the column ocr_etat: "attente" for a
// capture stored since, "faite" or "echec" once tried, empty for captures
// stored before the engine recognised by itself.
inline constexpr std::string_view ETAT_OCR_ATTENTE = "attente";
inline constexpr std::string_view ETAT_OCR_FAITE = "faite";
inline constexpr std::string_view ETAT_OCR_ECHEC = "echec";
// A capture taken from the queue, with its state then (none for one never tried).
struct EnFile {
  Fiche fiche;
  std::optional<std::string> etat;
};
// The oldest capture waiting; with anciennes, else the newest never tried.
std::optional<EnFile> prochaine_a_reconnaitre(bool anciennes);
// Marks the capture tried and stores its text when there is some; false when
// it was deleted meanwhile.
bool noter_reconnaissance(std::int64_t cid, std::string_view etat, const std::string& texte);
// The same for a capture taken from the queue, only while its state is still
// the one it was taken in: a recognition by hand meanwhile keeps its text.
// False when it was deleted or recognised meanwhile.
bool noter_reconnaissance(const EnFile& prise, std::string_view etat, const std::string& texte);

// The settings table as stored: key and text of each row, unknown keys included.
std::vector<std::pair<std::string, std::string>> lignes_reglages();
// Writes the rows in one transaction, each replacing the row of its key.
void ecrire_lignes_reglages(const std::vector<std::pair<std::string, std::string>>& lignes);
void supprimer_reglage(std::string_view cle);

}  // namespace quillax::db
