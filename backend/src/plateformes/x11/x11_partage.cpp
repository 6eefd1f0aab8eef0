#include "plateformes/x11/x11_partage.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "memoire.hpp"
#include "plateformes/x11/x11_connexion.hpp"
#include "plateformes/x11/x11_image.hpp"

namespace quillax::capture {

namespace {

std::string affichage_courant() {
  const char* nom = std::getenv("DISPLAY");
  return nom ? nom : "";
}

// A shared segment attached by the server on a connection of its own.
class Poste {
 public:
  // nullptr when the server does not share memory with this process.
  static std::unique_ptr<Poste> ouvrir(std::size_t capacite) {
    auto poste = std::unique_ptr<Poste>(new Poste(capacite));
    return poste->attache_ ? std::move(poste) : nullptr;
  }

  ~Poste() {
    if (attache_) {
      const auto verrou = verrou_extensions();
      XShmDetach(connexion_.get(), &info_);
      XSync(connexion_.get(), False);
    }
    if (info_.shmaddr) shmdt(info_.shmaddr);
  }

  Poste(const Poste&) = delete;
  Poste& operator=(const Poste&) = delete;

  std::size_t capacite() const { return capacite_; }
  const std::string& affichage() const { return affichage_; }

  // The zone in bands of as many whole rows as the segment holds.
  Saisie saisir(const Zone& zone) {
    Display* affichage = connexion_.get();
    const int ecran = DefaultScreen(affichage);
    const std::size_t ligne = static_cast<std::size_t>(zone.largeur) * 4;
    const int rangees = static_cast<int>(std::max<std::size_t>(1, capacite_ / ligne));
    const std::size_t taille = ligne * static_cast<std::size_t>(zone.hauteur);
    Saisie saisie{zone.largeur, zone.hauteur, tampon_repris(taille)};
    grandes_pages(saisie.bgrx.data(), taille);
    const auto verrou = verrou_extensions();
    for (int haut = 0; haut < zone.hauteur; haut += rangees) {
      const int hauteur = std::min(rangees, zone.hauteur - haut);
      // An image made by XShm leaves its data alone when destroyed.
      ImageX image(XShmCreateImage(affichage, DefaultVisual(affichage, ecran),
                                   static_cast<unsigned>(DefaultDepth(affichage, ecran)), ZPixmap, info_.shmaddr,
                                   &info_, static_cast<unsigned>(zone.largeur), static_cast<unsigned>(hauteur)));
      if (!image) throw ErreurSaisisseur("Image partagée impossible à créer.");
      if (static_cast<std::size_t>(image->bytes_per_line) * image->height > capacite_)
        throw ErreurSaisisseur("Segment partagé trop petit.");
      const Bool obtenue = XShmGetImage(affichage, DefaultRootWindow(affichage), image.get(), zone.gauche,
                                        zone.haut + haut, AllPlanes);
      connexion_.verifier("XShmGetImage");
      if (!obtenue) throw ErreurSaisisseur("Le serveur X n'a pas rendu l'image.");
      ajouter_bgrx(*image, saisie.bgrx);
    }
    return saisie;
  }

 private:
  explicit Poste(std::size_t capacite) : capacite_(capacite), affichage_(affichage_courant()) {
    const auto verrou = verrou_extensions();
    Display* affichage = connexion_.get();
    int majeure = 0;
    int mineure = 0;
    Bool pixmaps = False;
    if (!XShmQueryVersion(affichage, &majeure, &mineure, &pixmaps)) return;
    info_.shmid = shmget(IPC_PRIVATE, capacite_, IPC_CREAT | 0600);
    if (info_.shmid < 0) return;
    void* adresse = shmat(info_.shmid, nullptr, 0);
    // Marked for removal at once, it goes with the last detach even if this
    // process dies; Linux still lets the server attach it.
    shmctl(info_.shmid, IPC_RMID, nullptr);
    if (adresse == reinterpret_cast<void*>(-1)) return;
    info_.shmaddr = static_cast<char*>(adresse);
    info_.readOnly = False;
    // One call maps the whole segment here rather than a fault per page during
    // the first copy. Older kernels refuse the advice; the copy then faults as usual.
    madvise(info_.shmaddr, capacite_, MADV_POPULATE_WRITE);
    XShmAttach(affichage, &info_);
    attache_ = connexion_.synchroniser();
  }

  ConnexionX11 connexion_;
  std::size_t capacite_;
  std::string affichage_;
  XShmSegmentInfo info_{0, -1, nullptr, False};
  bool attache_ = false;
};

// The segment kept between grabs.
class Reserve {
 public:
  std::unique_ptr<Poste> prendre(std::size_t ligne) {
    const std::lock_guard garde(verrou_);
    if (!garde_ || garde_->capacite() < ligne || garde_->affichage() != affichage_courant()) return nullptr;
    return std::move(garde_);
  }

  void rendre(std::unique_ptr<Poste> poste) {
    std::unique_ptr<Poste> remplace;
    const std::lock_guard garde(verrou_);
    if (garde_ && garde_->affichage() == poste->affichage()) return;
    remplace = std::exchange(garde_, std::move(poste));
  }

 private:
  std::mutex verrou_;
  std::unique_ptr<Poste> garde_;
};

// Never destroyed: a request thread may still grab while the process exits.
Reserve& reserve() {
  static Reserve* const unique = new Reserve;
  return *unique;
}

}  // namespace

std::optional<Saisie> saisir_partage(const Zone& zone) {
  const std::size_t ligne = static_cast<std::size_t>(zone.largeur) * 4;
  if (auto poste = reserve().prendre(ligne)) {
    try {
      Saisie saisie = poste->saisir(zone);
      reserve().rendre(std::move(poste));
      return saisie;
    } catch (const ErreurSaisisseur&) {
      // Kept from an earlier grab, its server may have gone since: a fresh one decides.
    }
  }
  auto poste = Poste::ouvrir(std::max(TAILLE_BANDE, ligne));
  if (!poste) return std::nullopt;
  Saisie saisie = poste->saisir(zone);
  reserve().rendre(std::move(poste));
  return saisie;
}

}  // namespace quillax::capture
