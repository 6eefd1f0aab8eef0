#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/donnees.hpp"
#include "services/pixels_partages.hpp"

namespace quillax::test {

// The shared pixel files of this data folder's engine that exist now, by name: those handed
// to the application ("p-") and those the engine keeps for the crop ("g-"), or one kind.
inline std::vector<std::string> fichiers_partages(const std::string& genre = "") {
  const std::string debut = pixels_partages::prefixe(config::dossier_donnees()).substr(1) + genre;
  std::vector<std::string> noms;
  std::error_code erreur;
  for (const auto& entree : std::filesystem::directory_iterator("/dev/shm", erreur))
    if (entree.path().filename().string().starts_with(debut)) noms.push_back(entree.path().filename().string());
  return noms;
}

// What process pid holds of the shared pixel files: the lines of its mappings and the targets
// of its descriptors that name one.
inline std::vector<std::string> partages_tenus(pid_t pid) {
  std::vector<std::string> tenus;
  const std::string racine = "/proc/" + std::to_string(pid);
  std::ifstream projections(racine + "/maps");
  for (std::string ligne; std::getline(projections, ligne);)
    if (ligne.find("/dev/shm/quillax-") != std::string::npos) tenus.push_back(ligne);
  std::error_code erreur;
  for (const auto& entree : std::filesystem::directory_iterator(racine + "/fd", erreur)) {
    const std::string cible = std::filesystem::read_symlink(entree.path(), erreur).string();
    if (cible.find("/dev/shm/quillax-") != std::string::npos) tenus.push_back(cible);
  }
  return tenus;
}

// A file left under this data folder's prefix, written `age` ago.
inline std::string creer_reste(const std::string& suite, std::chrono::seconds age) {
  const std::string nom = pixels_partages::prefixe(config::dossier_donnees()) + suite;
  const int fd = shm_open(nom.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return {};
  const timespec quand{std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() - age), 0};
  const timespec fois[2] = {quand, quand};
  futimens(fd, fois);
  close(fd);
  return nom.substr(1);
}

}  // namespace quillax::test
