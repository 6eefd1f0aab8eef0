// Preloaded into the engine by tests: notes each fdatasync, fsync and rename,
// in order, in the file named by QUILLAX_ESPION, then does the real call.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

void noter(const std::string& ligne) {
  const char* journal = std::getenv("QUILLAX_ESPION");
  if (!journal) return;
  const int fd = open(journal, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string texte = ligne + "\n";
  [[maybe_unused]] const ssize_t n = write(fd, texte.data(), texte.size());
  close(fd);
}

std::string chemin_de(int fd) {
  char chemin[4096];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), chemin, sizeof chemin);
  return n > 0 ? std::string(chemin, static_cast<std::size_t>(n)) : "?";
}

template <typename Fonction>
Fonction reelle(const char* nom) {
  return reinterpret_cast<Fonction>(dlsym(RTLD_NEXT, nom));
}

}  // namespace

extern "C" int fdatasync(int fd) {
  noter("fdatasync " + chemin_de(fd));
  return reelle<int (*)(int)>("fdatasync")(fd);
}

extern "C" int fsync(int fd) {
  noter("fsync " + chemin_de(fd));
  return reelle<int (*)(int)>("fsync")(fd);
}

extern "C" int rename(const char* avant, const char* apres) {
  noter(std::string("rename ") + avant + " " + apres);
  return reelle<int (*)(const char*, const char*)>("rename")(avant, apres);
}
