/*
 * Checks standard output and error, and points a missing one at a log file or, failing that, at
 * /dev/null. If neither opens, the streams stay as they were.
 */
#include "processus/flux_de_secours.hpp"

#include <cstdio>
#include <exception>
#include <filesystem>

#include "config/donnees.hpp"

#ifdef _WIN32
#include "plateformes/windows/flux.hpp"
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quillax {

namespace {

std::filesystem::path chemin_journal() { return config::dossier_donnees() / "moteur.log"; }

#ifndef _WIN32
// Only EBADF means a closed descriptor; another fcntl failure still counts as present.
bool flux_present(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

int ouvrir_journal() {
  try {
    const int fd = open(chemin_journal().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
  } catch (const std::exception&) {
  }
  return open("/dev/null", O_WRONLY | O_CLOEXEC);
}
#endif

}  // namespace

#ifdef _WIN32
void _flux_de_secours() { windows::remplacer_flux_manquants(chemin_journal); }
#else
void _flux_de_secours() {
  const bool sortie = flux_present(STDOUT_FILENO);
  const bool erreurs = flux_present(STDERR_FILENO);
  if (sortie && erreurs) return;

  // With descriptors closed, the log itself may land on 0, 1 or 2.
  const int journal = ouvrir_journal();
  if (journal < 0) return;
  if (!sortie && journal != STDOUT_FILENO) dup2(journal, STDOUT_FILENO);
  if (!erreurs && journal != STDERR_FILENO) dup2(journal, STDERR_FILENO);
  // open returns the lowest free number: with 0 open and 1 closed, the log is already descriptor
  // 1, and closing it would undo the repair.
  if (journal > STDERR_FILENO) close(journal);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::setvbuf(stderr, nullptr, _IOLBF, 0);
}
#endif

}  // namespace quillax
