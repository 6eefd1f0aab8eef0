#include "capture/x11_image.hpp"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <bit>
#include <cstring>
#include <memory>

namespace quillax::capture {

namespace {

struct DetruireImage {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImageX = std::unique_ptr<XImage, DetruireImage>;

// A shared segment seen by this process and, once attached, by the server.
class SegmentPartage {
 public:
  SegmentPartage(Display* affichage, std::size_t taille) : affichage_(affichage) {
    info_.shmid = shmget(IPC_PRIVATE, taille, IPC_CREAT | 0600);
    if (info_.shmid < 0) return;
    void* adresse = shmat(info_.shmid, nullptr, 0);
    // Marked for removal at once, it goes with the last detach even if this
    // process dies; Linux still lets the server attach it.
    shmctl(info_.shmid, IPC_RMID, nullptr);
    if (adresse == reinterpret_cast<void*>(-1)) return;
    info_.shmaddr = static_cast<char*>(adresse);
    info_.readOnly = False;
  }

  ~SegmentPartage() {
    if (attache_) {
      XShmDetach(affichage_, &info_);
      XSync(affichage_, False);
    }
    if (info_.shmaddr) shmdt(info_.shmaddr);
  }

  SegmentPartage(const SegmentPartage&) = delete;
  SegmentPartage& operator=(const SegmentPartage&) = delete;

  bool pret() const { return info_.shmaddr != nullptr; }
  XShmSegmentInfo* info() { return &info_; }

  bool attacher(ConnexionX11& connexion) {
    XShmAttach(affichage_, &info_);
    attache_ = connexion.synchroniser();
    return attache_;
  }

 private:
  Display* affichage_;
  XShmSegmentInfo info_{0, -1, nullptr, False};
  bool attache_ = false;
};

int decalage(unsigned long masque) { return masque ? std::countr_zero(masque) : 0; }

std::uint8_t composante(unsigned long pixel, unsigned long masque) {
  if (!masque) return 0;
  const unsigned long valeur = (pixel & masque) >> decalage(masque);
  const unsigned long maximum = masque >> decalage(masque);
  return static_cast<std::uint8_t>(valeur * 255 / maximum);
}

// BGRx in memory is what a 32-bit little-endian TrueColor image already is;
// any other layout goes through the masks, pixel by pixel.
Saisie en_bgrx(XImage& image) {
  Saisie saisie{image.width, image.height,
                std::vector<std::uint8_t>(static_cast<std::size_t>(image.width) * image.height * 4)};
  const std::size_t ligne = static_cast<std::size_t>(image.width) * 4;
  const bool direct = image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xff0000 &&
                      image.green_mask == 0xff00 && image.blue_mask == 0xff;
  if (direct && static_cast<std::size_t>(image.bytes_per_line) == ligne) {
    std::memcpy(saisie.bgrx.data(), image.data, saisie.bgrx.size());
  } else if (direct) {
    for (int y = 0; y < image.height; ++y)
      std::memcpy(saisie.bgrx.data() + y * ligne, image.data + static_cast<std::size_t>(y) * image.bytes_per_line,
                  ligne);
  } else {
    std::uint8_t* cible = saisie.bgrx.data();
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x, cible += 4) {
        const unsigned long pixel = XGetPixel(&image, x, y);
        cible[0] = composante(pixel, image.blue_mask);
        cible[1] = composante(pixel, image.green_mask);
        cible[2] = composante(pixel, image.red_mask);
        cible[3] = 0;
      }
    }
  }
  return saisie;
}

}  // namespace

Saisie saisir_simple(ConnexionX11& connexion, Window racine, const Zone& zone) {
  ImageX image(XGetImage(connexion.get(), racine, zone.gauche, zone.haut, static_cast<unsigned>(zone.largeur),
                         static_cast<unsigned>(zone.hauteur), AllPlanes, ZPixmap));
  connexion.verifier("XGetImage");
  if (!image) throw ErreurSaisisseur("Le serveur X n'a pas rendu l'image.");
  return en_bgrx(*image);
}

std::optional<Saisie> saisir_partage(ConnexionX11& connexion, Window racine, const Zone& zone) {
  // Held until the segment below is detached.
  const auto verrou = verrou_extensions();
  Display* affichage = connexion.get();
  int majeure = 0;
  int mineure = 0;
  Bool pixmaps = False;
  if (!XShmQueryVersion(affichage, &majeure, &mineure, &pixmaps)) return std::nullopt;

  const int ecran = DefaultScreen(affichage);
  XShmSegmentInfo modele{};
  ImageX image(XShmCreateImage(affichage, DefaultVisual(affichage, ecran),
                               static_cast<unsigned>(DefaultDepth(affichage, ecran)), ZPixmap, nullptr, &modele,
                               static_cast<unsigned>(zone.largeur), static_cast<unsigned>(zone.hauteur)));
  if (!image) return std::nullopt;
  SegmentPartage segment(affichage, static_cast<std::size_t>(image->bytes_per_line) * image->height);
  if (!segment.pret()) return std::nullopt;
  image->data = segment.info()->shmaddr;
  image->obdata = reinterpret_cast<char*>(segment.info());
  if (!segment.attacher(connexion)) return std::nullopt;

  const Bool obtenue = XShmGetImage(affichage, racine, image.get(), zone.gauche, zone.haut, AllPlanes);
  connexion.verifier("XShmGetImage");
  if (!obtenue) throw ErreurSaisisseur("Le serveur X n'a pas rendu l'image.");
  // Maps the whole fresh segment in one call rather than one page fault per
  // 4 KiB while copying: half the grab's own time on a 4K screen. Older kernels
  // refuse the advice, and the copy then faults as usual.
  madvise(segment.info()->shmaddr, static_cast<std::size_t>(image->bytes_per_line) * image->height,
          MADV_POPULATE_READ);
  return en_bgrx(*image);
}

}  // namespace quillax::capture
