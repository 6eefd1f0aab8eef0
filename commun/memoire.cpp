#include "memoire.hpp"

#include <cstdint>
#include <mutex>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillax {

void grandes_pages([[maybe_unused]] void* debut, [[maybe_unused]] std::size_t taille) {
#if defined(__linux__)
  constexpr std::uintptr_t GRANDE_PAGE = 2u << 20;
  const auto adresse = reinterpret_cast<std::uintptr_t>(debut);
  // Only the whole huge pages inside the buffer: the edges may hold other allocations.
  const std::uintptr_t premier = (adresse + GRANDE_PAGE - 1) & ~(GRANDE_PAGE - 1);
  const std::uintptr_t fin = (adresse + taille) & ~(GRANDE_PAGE - 1);
  // A refusal (no transparent huge pages) leaves the usual pages.
  if (fin > premier) madvise(reinterpret_cast<void*>(premier), fin - premier, MADV_HUGEPAGE);
#endif
}

namespace {

struct TamponGarde {
  std::mutex verrou;
  std::vector<std::uint8_t> tampon;
};

// Never destroyed: a request thread may hand a buffer back while the process exits.
TamponGarde& garde() {
  static TamponGarde* const unique = new TamponGarde;
  return *unique;
}

}  // namespace

std::vector<std::uint8_t> tampon_repris(std::size_t capacite) {
  std::vector<std::uint8_t> tampon;
  {
    TamponGarde& g = garde();
    const std::lock_guard verrou(g.verrou);
    if (g.tampon.capacity() >= capacite) tampon = std::exchange(g.tampon, {});
  }
  tampon.clear();
  tampon.reserve(capacite);
  return tampon;
}

void rendre_tampon(std::vector<std::uint8_t> tampon) {
  TamponGarde& g = garde();
  const std::lock_guard verrou(g.verrou);
  if (tampon.capacity() > g.tampon.capacity()) std::swap(tampon, g.tampon);
}

void rendre_grands_blocs() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace quillax
