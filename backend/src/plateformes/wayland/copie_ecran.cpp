// A rectangle of the desktop copied by the compositor into a buffer of ours
// (zwlr_screencopy_manager_v1): one short connection, no process and no
// dialog, so the scrolling capture can grab several times a second.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "plateformes/wayland/connexion.hpp"
#include "plateformes/wayland/wayland.hpp"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace quillax::wayland {

namespace {

// What the compositor has said about one copy so far. The listener fills it during attendre(), and
// copie_ecran() reads it between its two waits.
struct Trame {
  zwlr_screencopy_frame_v1* trame = nullptr;
  std::uint32_t format = 0;
  int largeur = 0;
  int hauteur = 0;
  // Bytes from one row to the next, which may exceed largeur * 4 when rows are padded.
  int pas = 0;
  bool tampon = false;  // the buffer's description came
  bool inversee = false;
  bool prete = false;
  bool echec = false;
};

// The handlers only record; decisions and errors are left to copie_ecran(), outside libwayland's
// dispatch.
const zwlr_screencopy_frame_v1_listener ECOUTE_TRAME{
    .buffer =
        [](void* donnees, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t largeur, uint32_t hauteur,
           uint32_t pas) {
          auto& t = *static_cast<Trame*>(donnees);
          t.format = format;
          t.largeur = static_cast<int>(largeur);
          t.hauteur = static_cast<int>(hauteur);
          t.pas = static_cast<int>(pas);
          t.tampon = true;
        },
    .flags =
        [](void* donnees, zwlr_screencopy_frame_v1*, uint32_t drapeaux) {
          static_cast<Trame*>(donnees)->inversee = (drapeaux & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
        },
    .ready = [](void* donnees, zwlr_screencopy_frame_v1*, uint32_t, uint32_t,
                uint32_t) { static_cast<Trame*>(donnees)->prete = true; },
    .failed = [](void* donnees, zwlr_screencopy_frame_v1*) { static_cast<Trame*>(donnees)->echec = true; },
};

// Shared memory the compositor writes into, unmapped and closed with the object.
class Memoire {
 public:
  // A new memfd is empty, so it gets its size before being mapped: touching pages past the end of
  // a file raises SIGBUS. MFD_CLOEXEC keeps the descriptor out of programs the engine starts.
  explicit Memoire(std::size_t taille) : taille_(taille), fd_(memfd_create("quillax-copie", MFD_CLOEXEC)) {
    if (fd_ < 0 || ftruncate(fd_, static_cast<off_t>(taille_)) != 0) throw ErreurWayland("mémoire partagée impossible");
    octets_ = mmap(nullptr, taille_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (octets_ == MAP_FAILED) {
      octets_ = nullptr;
      throw ErreurWayland("mémoire partagée impossible");
    }
  }
  ~Memoire() {
    if (octets_) munmap(octets_, taille_);
    if (fd_ >= 0) close(fd_);
  }
  // A copy would unmap and close the same memory twice.
  Memoire(const Memoire&) = delete;
  Memoire& operator=(const Memoire&) = delete;
  int fd() const { return fd_; }
  const std::uint8_t* octets() const { return static_cast<const std::uint8_t*>(octets_); }

 private:
  std::size_t taille_;
  int fd_;
  void* octets_ = nullptr;
};

// Blue, green, red and one byte more, as the engine's grabs come: the two
// orders of 32-bit pixels that shm buffers offer everywhere.
bool vers_bgrx(std::uint32_t format, const std::uint8_t* source, std::uint8_t* cible, int pixels) {
  // Wayland names formats as little-endian words, so XRGB8888 already lies in memory as blue,
  // green, red, X. The fourth byte is copied as it comes, alpha included.
  if (format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888) {
    std::memcpy(cible, source, static_cast<std::size_t>(pixels) * 4);
    return true;
  }
  if (format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888) {
    for (int i = 0; i < pixels; ++i, source += 4, cible += 4) {
      // Red and blue trade places: bytes 10, 20, 30, 255 become 30, 20, 10, 0.
      cible[0] = source[2];
      cible[1] = source[1];
      cible[2] = source[0];
      cible[3] = 0;
    }
    return true;
  }
  return false;
}

}  // namespace

ReponseCopie copie_ecran(const Rectangle& zone) {
  try {
    Connexion connexion;
    // Absente tells the caller that this compositor lacks the means, as opposed to a copy that was
    // tried and failed.
    if (!connexion.copie() || !connexion.memoire()) return {IssueCopie::Absente, {}, {}};
    // The output under the area's centre; the area is cut to it.
    const int cx = zone.gauche + zone.largeur / 2;
    const int cy = zone.haut + zone.hauteur / 2;
    const auto& sorties = connexion.sorties();
    // The right and bottom edges are excluded, so a point between two neighbours belongs to one
    // only: with outputs 1920 wide at 0 and 1920, x = 1920 is on the second.
    const auto sortie = std::find_if(sorties.begin(), sorties.end(), [&](const auto& s) {
      const Sortie& i = s->infos;
      return cx >= i.gauche && cx < i.gauche + i.largeur && cy >= i.haut && cy < i.haut + i.hauteur;
    });
    if (sortie == sorties.end()) return {IssueCopie::Echec, {}, "zone hors des sorties"};
    const Sortie& s = (*sortie)->infos;
    // With those outputs, an area at 1800 that is 300 wide has its centre at 1950, on the second
    // output. It is cut to 1920..2100, and the request below asks for x = 0 and a width of 180.
    const int gauche = std::max(zone.gauche, s.gauche);
    const int haut = std::max(zone.haut, s.haut);
    const int droite = std::min(zone.gauche + zone.largeur, s.gauche + s.largeur);
    const int bas = std::min(zone.haut + zone.hauteur, s.haut + s.hauteur);

    Trame t;
    // The region is relative to the output's own corner, in logical units; the 0 leaves the
    // pointer out of the picture.
    t.trame = zwlr_screencopy_manager_v1_capture_output_region(connexion.copie(), 0, (*sortie)->sortie,
                                                               gauche - s.gauche, haut - s.haut, droite - gauche,
                                                               bas - haut);
    // Destroys the frame on each way out, exceptions included. Being declared after `connexion`,
    // it runs before the connection closes.
    struct Detruire {
      Trame& t;
      ~Detruire() { zwlr_screencopy_frame_v1_destroy(t.trame); }
    } detruire{t};
    zwlr_screencopy_frame_v1_add_listener(t.trame, &ECOUTE_TRAME, &t);
    // The size is known only from this event: on a scaled output the buffer has more pixels than
    // the logical region.
    connexion.attendre([&] { return t.tampon || t.echec; });
    if (t.echec) return {IssueCopie::Echec, {}, "copie refusée par le compositeur"};
    // A row shorter than its pixels would make the copy below read past the mapping.
    if (t.largeur <= 0 || t.hauteur <= 0 || t.pas < t.largeur * 4) return {IssueCopie::Echec, {}, "tampon invalide"};

    const std::size_t taille = static_cast<std::size_t>(t.pas) * t.hauteur;
    const Memoire memoire(taille);
    wl_shm_pool* reserve = wl_shm_create_pool(connexion.memoire(), memoire.fd(), static_cast<int32_t>(taille));
    wl_buffer* tampon = wl_shm_pool_create_buffer(reserve, 0, t.largeur, t.hauteur, t.pas, t.format);
    // The buffer keeps the pool's memory alive on the compositor's side, so the pool can go at
    // once.
    wl_shm_pool_destroy(reserve);
    struct Liberer {
      wl_buffer* tampon;
      ~Liberer() { wl_buffer_destroy(tampon); }
    } liberer{tampon};
    // The buffer must have the size, stride and format announced, or the compositor raises a
    // protocol error.
    zwlr_screencopy_frame_v1_copy(t.trame, tampon);
    // The shared memory holds the whole picture only once `ready` has come.
    connexion.attendre([&] { return t.prete || t.echec; });
    if (t.echec) return {IssueCopie::Echec, {}, "copie refusée par le compositeur"};

    // Rows are packed here, without the padding the shared buffer may have.
    Pixels pixels{t.largeur, t.hauteur, std::vector<std::uint8_t>(static_cast<std::size_t>(t.largeur) * t.hauteur * 4)};
    for (int y = 0; y < t.hauteur; ++y) {
      // An inverted frame has its bottom row first: for a height of 1080, row 0 is read from row
      // 1079.
      const int source = t.inversee ? t.hauteur - 1 - y : y;
      if (!vers_bgrx(t.format, memoire.octets() + static_cast<std::size_t>(source) * t.pas,
                     pixels.bgrx.data() + static_cast<std::size_t>(y) * t.largeur * 4, t.largeur))
        return {IssueCopie::Echec, {}, "format de pixels inconnu: " + std::to_string(t.format)};
    }
    return {IssueCopie::Image, std::move(pixels), {}};
  } catch (const ErreurWayland& e) {
    // Covers the connection, both waits and the shared memory: callers get a reply with the reason
    // instead of an ErreurWayland.
    return {IssueCopie::Echec, {}, e.what()};
  }
}

}  // namespace quillax::wayland
