#include "base/fichiers.hpp"

#include <array>
#include <fstream>
#include <stdexcept>

namespace quillax {

std::optional<std::string> lire_fichier(const std::filesystem::path& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  if (!flux) return std::nullopt;
  // Room for the whole file at once: a capture of several megabytes cost more in regrowing
  // the buffer than in reading. Files of /proc say 0 and grow as they are read.
  std::string contenu;
  std::error_code inconnue;
  const auto taille = std::filesystem::file_size(chemin, inconnue);
  if (!inconnue) contenu.reserve(taille);
  std::array<char, 64 * 1024> bloc;
  while (flux.read(bloc.data(), bloc.size()) || flux.gcount() > 0)
    contenu.append(bloc.data(), static_cast<std::size_t>(flux.gcount()));
  return contenu;
}

std::string lire_fichier(const std::filesystem::path& chemin, std::string_view echec) {
  auto contenu = lire_fichier(chemin);
  if (!contenu) throw std::runtime_error(std::string(echec) + chemin.string());
  return std::move(*contenu);
}

void creer_dossier_prive(const std::filesystem::path& dossier) {
  if (std::filesystem::is_directory(dossier)) return;
  std::filesystem::create_directories(dossier);
  std::filesystem::permissions(dossier, std::filesystem::perms::owner_all);
}

FichierProvisoire::~FichierProvisoire() {
  std::error_code ignore;
  std::filesystem::remove(chemin_, ignore);
}

bool FichierProvisoire::rempli() const {
  std::error_code erreur;
  const auto taille = std::filesystem::file_size(chemin_, erreur);
  return !erreur && taille > 0;
}

}  // namespace quillax
