/*
 * Passes pictures between processes through POSIX shared memory, as named files of four-byte BGRX
 * pixels. A name starts with a prefix proper to one user and one data folder and ends in random
 * digits. The writer creates and fills the object and returns its description; a reader opens it
 * by name with the same width and height and gets an RGB copy. An object outlives the call and its
 * process, so its name must be removed, singly or by the sweep over a prefix. On Windows writing
 * and linking throw, and reading finds nothing.
 */
#include "services/pixels_partages.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "base/securite.hpp"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillax::pixels_partages {

namespace fs = std::filesystem;

Json en_json(const Description& description) {
  return Json{{"nom", description.nom},
              {"largeur", description.largeur},
              {"hauteur", description.hauteur},
              {"octets_par_ligne", description.octets_par_ligne},
              {"format", "bgrx"}};
}

#if defined(_WIN32)

// No POSIX shared memory: the selector takes the PNG.
std::string prefixe(const fs::path&) { return {}; }

Description ecrire(const Image&, std::string_view) {
  throw std::system_error(std::make_error_code(std::errc::function_not_supported), "pixels partagés");
}

void lier(const std::string&, const std::string&) {
  throw std::system_error(std::make_error_code(std::errc::function_not_supported), "pixels partagés");
}

std::optional<Image> lire(const std::string&, int, int) { return std::nullopt; }

void retirer(const std::string&) {}

void retirer_restes(std::string_view, std::chrono::seconds) {}

#else

namespace {

// Where Linux keeps the files of shm_open().
constexpr const char* DOSSIER_PARTAGE = "/dev/shm";

// 64-bit FNV-1a: each byte is mixed in by XOR before the multiplication, which wraps modulo 2^64.
// The result is stable from run to run, so a later process finds the same prefix.
std::uint64_t empreinte(std::string_view texte) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : texte) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// Reads errno, so call it right after the failing call, before anything else can change it.
[[noreturn]] void echouer(const char* quoi) { throw std::system_error(errno, std::generic_category(), quoi); }

// Swaps red and blue and drops a fourth channel if there is one: (10, 20, 30) becomes 30, 20, 10,
// 255. The output must hold four bytes per pixel.
void vers_bgrx(const Image& image, std::uint8_t* sortie) {
  const std::size_t pixels = static_cast<std::size_t>(image.largeur) * static_cast<std::size_t>(image.hauteur);
  const std::uint8_t* entree = image.octets.data();
  const std::size_t pas = static_cast<std::size_t>(image.canaux);
  for (std::size_t i = 0; i < pixels; ++i, entree += pas, sortie += 4) {
    sortie[0] = entree[2];
    sortie[1] = entree[1];
    sortie[2] = entree[0];
    sortie[3] = 0xff;
  }
}

// The file's descriptor, closed on every way out.
class Descripteur {
 public:
  explicit Descripteur(int fd) : fd_(fd) {}
  ~Descripteur() { close(fd_); }
  Descripteur(const Descripteur&) = delete;
  Descripteur& operator=(const Descripteur&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string prefixe(const fs::path& dossier_donnees) {
  char texte[64];
  // At most 37 characters: 9, up to 10 for the user number, a dash, 16 hex digits, a dash.
  // Normalising makes "a/./b" and "a/b" share a prefix; links are not resolved.
  std::snprintf(texte, sizeof texte, "/quillax-%u-%016llx-", static_cast<unsigned>(getuid()),
                static_cast<unsigned long long>(empreinte(dossier_donnees.lexically_normal().string())));
  return texte;
}

Description ecrire(const Image& image, std::string_view prefixe) {
  if (image.largeur <= 0 || image.hauteur <= 0 || (image.canaux != 3 && image.canaux != 4))
    throw std::system_error(std::make_error_code(std::errc::invalid_argument), "pixels partagés");
  // Rows have no padding: 1920 pixels wide gives 7680 bytes per line.
  Description description{std::string(prefixe) + hex_aleatoire(16), image.largeur, image.hauteur, image.largeur * 4};
  const std::size_t taille = static_cast<std::size_t>(description.octets_par_ligne) * static_cast<std::size_t>(image.hauteur);
  // O_EXCL refuses a name already taken, so the removal on failure below can only hit the object
  // created here.
  const int fd = shm_open(description.nom.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) echouer("shm_open");
  const Descripteur garde(fd);
  try {
    // Reserved before it is written: a shared-memory mount too small for the picture (64 MB in
    // some containers) then refuses here, where writing through the mapping would end the
    // engine on SIGBUS.
    if (const int erreur = posix_fallocate(fd, 0, static_cast<off_t>(taille)); erreur != 0) {
      // posix_fallocate returns its error and leaves errno alone, while echouer reads errno.
      errno = erreur;
      echouer("posix_fallocate");
    }
    void* carte = mmap(nullptr, taille, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (carte == MAP_FAILED) echouer("mmap");
#if defined(MADV_POPULATE_WRITE)
    // One call allocates the file's pages rather than a fault per page during the copy; older
    // kernels refuse it and the copy faults as usual.
    madvise(carte, taille, MADV_POPULATE_WRITE);
#endif
    vers_bgrx(image, static_cast<std::uint8_t*>(carte));
    munmap(carte, taille);
  } catch (...) {
    shm_unlink(description.nom.c_str());
    throw;
  }
  return description;
}

// A second hard link to the same memory, with no pixel copied: the data lasts until both names are
// gone. Fails if the second name exists.
void lier(const std::string& nom, const std::string& autre) {
  if (link((DOSSIER_PARTAGE + nom).c_str(), (DOSSIER_PARTAGE + autre).c_str()) != 0) echouer("link");
}

std::optional<Image> lire(const std::string& nom, int largeur, int hauteur) {
  const int fd = shm_open(nom.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) {
    // A name already removed is an ordinary outcome, not an error.
    if (errno == ENOENT) return std::nullopt;
    echouer("shm_open");
  }
  const Descripteur garde(fd);
  const std::size_t pixels = static_cast<std::size_t>(largeur) * static_cast<std::size_t>(hauteur);
  struct stat etat {};
  if (fstat(fd, &etat) != 0) echouer("fstat");
  // The size must match exactly, 16 bytes for 2 x 2: touching mapped pages past the file's end
  // would raise SIGBUS. Negative dimensions, which wrap in the product above, stop here too.
  if (largeur <= 0 || hauteur <= 0 || static_cast<std::size_t>(etat.st_size) != pixels * 4)
    throw std::system_error(std::make_error_code(std::errc::invalid_argument), "pixels partagés de taille inattendue");
  void* carte = mmap(nullptr, pixels * 4, PROT_READ, MAP_SHARED, fd, 0);
  if (carte == MAP_FAILED) echouer("mmap");
  Image image{largeur, hauteur, 3, std::vector<std::uint8_t>(pixels * 3)};
  const std::uint8_t* entree = static_cast<const std::uint8_t*>(carte);
  std::uint8_t* sortie = image.octets.data();
  for (std::size_t i = 0; i < pixels; ++i, entree += 4, sortie += 3) {
    sortie[0] = entree[2];
    sortie[1] = entree[1];
    sortie[2] = entree[0];
  }
  munmap(carte, pixels * 4);
  return image;
}

void retirer(const std::string& nom) {
  if (!nom.empty()) shm_unlink(nom.c_str());
}

void retirer_restes(std::string_view prefixe, std::chrono::seconds age_min) {
  const auto limite = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() - age_min);
  // Directory entries carry no leading slash, unlike shared-memory names; it is put back for
  // shm_unlink.
  const std::string debut(prefixe.substr(prefixe.starts_with('/') ? 1 : 0));
  std::error_code erreur;
  for (const auto& entree : fs::directory_iterator(DOSSIER_PARTAGE, erreur)) {
    const std::string nom = entree.path().filename().string();
    if (!nom.starts_with(debut)) continue;
    struct stat etat {};
    if (lstat(entree.path().c_str(), &etat) != 0 || etat.st_uid != getuid()) continue;
    // With an age of 60 s at time 1000, a file modified at 950 stays and one at 940 goes. An age
    // of zero skips the test and removes recent ones too.
    if (age_min.count() > 0 && etat.st_mtime > limite) continue;
    shm_unlink(("/" + nom).c_str());
  }
}

#endif

}  // namespace quillax::pixels_partages
