/*
 * Runs external screenshot programs one after another until one exits cleanly and leaves a filled
 * PNG, then loads that file as the image. The whole-screen and single-output captures share one
 * loop and differ only in whether an output name reaches it. Each attempt writes to its own
 * temporary file, and its failure becomes a note that surfaces only if no tool succeeds.
 */
#include "capture/secours.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/fichiers.hpp"
#include "capture/erreurs.hpp"
#include "services/executer.hpp"
#include "services/images.hpp"

namespace quillax::capture {

namespace {

namespace fs = std::filesystem;

// A fresh empty ".png" file of the temporary folder, for one tool to write.
fs::path png_temporaire() {
  std::string modele = (fs::temp_directory_path() / "quillax-ecran-XXXXXX.png").string();
  // The 4 is the length of ".png": mkstemps replaces the six X just before that suffix, directly
  // in `modele`.
  const int fd = mkstemps(modele.data(), 4);
  if (fd < 0) throw ErreurExecution("fichier temporaire impossible");
  close(fd);
  return modele;
}

std::string joindre(const std::vector<std::string>& notes) {
  std::string texte;
  for (const auto& note : notes) texte += (texte.empty() ? "" : "; ") + note;
  return texte;
}

ImageSecours capturer_secours(const std::optional<std::string>& sortie) {
  std::vector<std::string> notes;
  for (const OutilSecours& outil : OUTILS_SECOURS()) {
    if (!trouver_programme(outil.nom)) continue;
    const std::string nom(outil.nom);
    // grim alone is given the output name, so with any other tool the result says false even when
    // an output was asked for.
    const bool sortie_seule = sortie && nom == "grim";
    try {
      const FichierProvisoire fichier(png_temporaire());
      std::vector<std::string> arguments{nom};
      arguments.insert(arguments.end(), outil.arguments.begin(), outil.arguments.end());
      if (sortie_seule) arguments.insert(arguments.end(), {"-o", *sortie});
      arguments.push_back(fichier.chemin().string());
      const ResultatExecution resultat = executer(arguments, DELAI_OUTIL_SECOURS);
      // The file exists and is empty before the tool starts, so an exit code of 0 is not enough: a
      // tool that wrote nothing is noted as "code 0" and the next one is tried.
      if (resultat.code == 0 && fichier.rempli()) return {images::charger(fichier.chemin()), sortie_seule};
      notes.push_back(nom + ": code " + std::to_string(resultat.code));
    } catch (const std::exception& e) {
      // Caught inside the loop so that one tool's exception does not keep the following ones from
      // running.
      notes.push_back(nom + ": " + e.what());
    }
  }
  throw ErreurCapture(std::string(MESSAGE_AUCUN_OUTIL) + (notes.empty() ? "aucun outil trouvé" : joindre(notes)));
}

}  // namespace

const std::vector<OutilSecours>& OUTILS_SECOURS() {
  static const std::vector<OutilSecours> outils{
      {"grim", {"-t", "png"}},
      {"gnome-screenshot", {"-f"}},
      {"spectacle", {"-b", "-n", "-o"}},
      {"import", {"-window", "root"}},
  };
  return outils;
}

std::vector<Ecran> lister_ecrans_secours() {
  Ecran seul;
  seul.principal = true;
  seul.avec_nom = false;
  return {seul};
}

Image capturer_plein_secours() { return capturer_secours(std::nullopt).image; }

ImageSecours capturer_sortie_secours(const std::string& sortie) { return capturer_secours(sortie); }

}  // namespace quillax::capture
