#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <future>

#include "base/erreurs.hpp"
#include "base/securite.hpp"
#include "config.hpp"
#include "services/images.hpp"
#include "services/images_vips.hpp"
#include "services/png_rapide.hpp"

namespace quillax::images {

namespace fs = std::filesystem;
using vips::VImage;
using namespace vips_pont;

namespace {

// Written under a temporary name beside the target, then renamed over it.
// Durable: the bytes reach the disk before the rename and the rename before
// the return, so that a record never names an empty file after a power loss.
// droits: those of a new file before the user's umask.
void ecrire_atomique(const fs::path& destination, const std::string& octets, bool durable, mode_t droits) {
  std::string provisoire;
  int fd = -1;
  do {
    provisoire = (destination.parent_path() / ("." + destination.filename().string() + "." + hex_aleatoire(3))).string();
    fd = open(provisoire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, droits);
  } while (fd < 0 && errno == EEXIST);
  const std::string detail = "Écriture impossible: " + destination.string();
  if (fd < 0) echec_fichier(errno, destination.parent_path(), detail);
  std::size_t ecrit = 0;
  while (ecrit < octets.size()) {
    const ssize_t n = write(fd, octets.data() + ecrit, octets.size() - ecrit);
    if (n <= 0) break;
    ecrit += static_cast<std::size_t>(n);
  }
  const bool complet = ecrit == octets.size() && (!durable || fdatasync(fd) == 0);
  const int erreur = errno;
  close(fd);
  if (!complet || rename(provisoire.c_str(), destination.c_str()) != 0) {
    const int cause = !complet ? erreur : errno;
    unlink(provisoire.c_str());
    echec_fichier(cause, destination.parent_path(), detail);
  }
  if (durable) {
    const int dossier = open(destination.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synchronise = dossier >= 0 && fsync(dossier) == 0;
    const int cause = errno;
    if (dossier >= 0) close(dossier);
    if (!synchronise) echec_fichier(cause, destination.parent_path(), detail);
  }
}

// Library images hold what was on the screen: their owner's alone. Exports
// land in the user's folders with the user's usual rights.
constexpr mode_t DROITS_BIBLIOTHEQUE = 0600;
constexpr mode_t DROITS_USUELS = 0666;

std::string png_compact(const VImage& image) {
  // The strongest zlib level with every row filter tried.
  return encoder(image, ".png", VImage::option()->set("compression", 9)->set("filter", VIPS_FOREIGN_PNG_FILTER_ALL));
}

// Fits the image in the thumbnail's square without enlarging it. A box shrink
// by whole factors first leaves at most about a halving to the Lanczos kernel,
// whose cost grows with the factor: on a 4K capture, ten times faster than
// letting the kernel do it all, for a picture the eye cannot tell apart.
VImage reduire(VImage image) {
  const double cote = config::COTE_VIGNETTE;
  const double echelle = std::min({1.0, cote / image.width(), cote / image.height()});
  if (echelle >= 1.0) return image;
  const int largeur = std::max(1, static_cast<int>(std::lround(image.width() * echelle)));
  const int hauteur = std::max(1, static_cast<int>(std::lround(image.height() * echelle)));
  const bool alpha = image.has_alpha();
  // Transparent pixels would otherwise bleed their hidden colour into their neighbours.
  if (alpha) image = image.premultiply();
  const int boite_x = std::max(1, image.width() / largeur / 2);
  const int boite_y = std::max(1, image.height() / hauteur / 2);
  if (boite_x > 1 || boite_y > 1) image = image.shrink(boite_x, boite_y);
  image = image.resize(static_cast<double>(largeur) / image.width(),
                       VImage::option()->set("vscale", static_cast<double>(hauteur) / image.height()));
  if (alpha) image = image.unpremultiply().cast(VIPS_FORMAT_UCHAR);
  return image;
}

std::string png_vignette(const VImage& image) { return png_compact(reduire(image)); }

}  // namespace

void enregistrer_png_et_vignette(const Image& image, const fs::path& png, const fs::path& vignette) {
  proteger([&] {
    // On two cores the thumbnail costs nothing beside the full image.
    auto petite = std::async(std::launch::async, [&] { return proteger([&] { return png_vignette(emprunter(image)); }); });
    // zlib level 2 with the Up filter: about scrot's size at a fraction of level 6's cost.
    const std::string source =
        encoder(emprunter(image), ".png", VImage::option()->set("compression", 2)->set("filter", VIPS_FOREIGN_PNG_FILTER_UP));
    ecrire_atomique(png, source, true, DROITS_BIBLIOTHEQUE);
    ecrire_atomique(vignette, petite.get(), true, DROITS_BIBLIOTHEQUE);
    return 0;
  });
}

void enregistrer_png_temporaire(const Image& image, const fs::path& png) {
  // zlib level 1 without row filters, on every core: the cheapest to make. Stored blocks are
  // cheaper still to make and decode, but five times the bytes took longer to reach the
  // application.
  ecrire_atomique(png, encoder_png_rapide(image), false, DROITS_BIBLIOTHEQUE);
}

void creer_vignette(const Image& image, const fs::path& destination) {
  proteger([&] {
    ecrire_atomique(destination, png_vignette(emprunter(image)), true, DROITS_BIBLIOTHEQUE);
    return 0;
  });
}

void creer_vignette(const fs::path& source, const fs::path& destination) { creer_vignette(charger(source), destination); }

fs::path convertir(const fs::path& source, const fs::path& destination, std::string_view format_sortie, int qualite) {
  const std::string format = format_export(format_sortie);
  qualite = std::clamp(qualite, 1, 100);
  const Image image = charger(source);
  proteger([&] {
    VImage vue = emprunter(image);
    std::string octets;
    if (format == "png") {
      octets = png_compact(vue);
    } else if (format == "jpg") {
      if (vue.has_alpha()) vue = vue.flatten(VImage::option()->set("background", std::vector<double>{255, 255, 255}));
      octets = encoder(vue, ".jpg", VImage::option()->set("Q", qualite)->set("optimize_coding", true));
    } else {
      octets = encoder(vue, ".webp", VImage::option()->set("Q", qualite)->set("effort", 4)->set("lossless", false));
    }
    ecrire_atomique(destination, octets, true, DROITS_USUELS);
    return 0;
  });
  return destination;
}

}  // namespace quillax::images
