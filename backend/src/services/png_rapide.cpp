#include "services/png_rapide.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "memoire.hpp"

namespace quillax::images {

namespace {

// Bands of about this many bytes of rows, taken in turn by one thread per core. Parts of a
// desktop compress several times slower than others (a photo against flat windows): with one
// band per core, one core waited for the other; with small bands, the last one ends soon.
constexpr std::size_t BANDE_VISEE = 512u << 10;
constexpr unsigned TRAVAILLEURS_MAX = 4;

// One band's raw deflate data and the Adler-32 of what it holds.
struct Bande {
  std::unique_ptr<unsigned char[]> octets;
  std::size_t ecrits = 0;
  uLong adler = 1;
  std::size_t taille = 0;

  std::string_view vue() const { return {reinterpret_cast<const char*>(octets.get()), ecrits}; }
};

class Flux {
 public:
  Flux() {
    if (deflateInit2(&z_, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("zlib indisponible");
  }
  ~Flux() { deflateEnd(&z_); }
  Flux(const Flux&) = delete;
  Flux& operator=(const Flux&) = delete;

  // A new band, in the memory zlib already has.
  void recommencer() {
    deflateReset(&z_);
    sortie_.reset();
    capacite_ = 0;
  }
  // Room for what zlib may write for `entree` bytes. Left unwritten: only the pages zlib fills
  // are ever touched, a fraction of its bound.
  void reserver(std::size_t entree) { agrandir(deflateBound(&z_, entree) + 64); }
  // Hands `taille` bytes to zlib; `fin` ends the band with a flush to a byte boundary, or the
  // whole stream with Z_FINISH.
  void pousser(const unsigned char* octets, std::size_t taille, int fin) {
    z_.next_in = const_cast<unsigned char*>(octets);
    z_.avail_in = static_cast<uInt>(taille);
    int resultat = Z_OK;
    do {
      if (z_.avail_out == 0) agrandir(std::max(capacite_ * 2, z_.total_out + (64u << 10)));
      resultat = deflate(&z_, fin);
      if (resultat == Z_STREAM_ERROR) throw std::runtime_error("zlib: compression impossible");
    } while (z_.avail_in > 0 || z_.avail_out == 0 || (fin == Z_FINISH && resultat != Z_STREAM_END));
  }
  void rendre(Bande& bande) {
    bande.octets = std::move(sortie_);
    bande.ecrits = z_.total_out;
  }

 private:
  // Room for `capacite` bytes, keeping what zlib wrote; its bound makes a second call rare.
  void agrandir(std::size_t capacite) {
    const std::size_t ecrit = z_.total_out;
    auto nouvelle = std::make_unique_for_overwrite<unsigned char[]>(capacite);
    if (ecrit) std::memcpy(nouvelle.get(), sortie_.get(), ecrit);
    sortie_ = std::move(nouvelle);
    capacite_ = capacite;
    z_.next_out = sortie_.get() + ecrit;
    z_.avail_out = static_cast<uInt>(capacite - ecrit);
  }

  z_stream z_{};
  std::unique_ptr<unsigned char[]> sortie_;
  std::size_t capacite_ = 0;
};

Bande comprimer(Flux& flux, const Image& image, int debut, int fin, bool derniere) {
  const std::size_t ligne = static_cast<std::size_t>(image.largeur) * static_cast<std::size_t>(image.canaux);
  Bande bande;
  bande.taille = (ligne + 1) * static_cast<std::size_t>(fin - debut);
  flux.recommencer();
  flux.reserver(bande.taille);
  // Filter type 0 (none) before each row.
  static constexpr unsigned char AUCUN = 0;
  for (int y = debut; y < fin; ++y) {
    const unsigned char* rangee = image.octets.data() + ligne * static_cast<std::size_t>(y);
    flux.pousser(&AUCUN, 1, Z_NO_FLUSH);
    flux.pousser(rangee, ligne, y + 1 < fin ? Z_NO_FLUSH : (derniere ? Z_FINISH : Z_SYNC_FLUSH));
    bande.adler = adler32(adler32(bande.adler, &AUCUN, 1), rangee, static_cast<uInt>(ligne));
  }
  flux.rendre(bande);
  return bande;
}

void ajouter_u32(std::string& sortie, std::uint32_t valeur) {
  const std::array<char, 4> octets{static_cast<char>(valeur >> 24), static_cast<char>(valeur >> 16),
                                   static_cast<char>(valeur >> 8), static_cast<char>(valeur)};
  sortie.append(octets.data(), octets.size());
}

// A chunk whose data are the concatenation of `parties`.
void ajouter_bloc(std::string& sortie, const char* type, const std::vector<std::string_view>& parties) {
  std::size_t taille = 0;
  for (const auto& partie : parties) taille += partie.size();
  ajouter_u32(sortie, static_cast<std::uint32_t>(taille));
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  sortie.append(type, 4);
  for (const auto& partie : parties) {
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(partie.data()), partie.size());
    sortie.append(partie);
  }
  ajouter_u32(sortie, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::string encoder_png_rapide(const Image& image) {
  if (image.largeur <= 0 || image.hauteur <= 0 || (image.canaux != 3 && image.canaux != 4) ||
      image.octets.size() != static_cast<std::size_t>(image.largeur) * image.hauteur * image.canaux)
    throw std::invalid_argument("image invalide");
  const unsigned bandes = static_cast<unsigned>(
      std::clamp<std::size_t>(image.octets.size() / BANDE_VISEE, 1, static_cast<std::size_t>(image.hauteur)));
  const unsigned travailleurs = std::min({std::max(std::thread::hardware_concurrency(), 1u), TRAVAILLEURS_MAX, bandes});
  const auto rangee = [&](unsigned bande) {
    return static_cast<int>(static_cast<long long>(image.hauteur) * bande / bandes);
  };

  std::vector<Bande> faites(bandes);
  std::atomic<unsigned> suivante{0};
  const auto travailler = [&] {
    Flux flux;
    for (unsigned i = suivante++; i < bandes; i = suivante++)
      faites[i] = comprimer(flux, image, rangee(i), rangee(i + 1), i + 1 == bandes);
  };
  {
    // Declared after the bands: a failure here waits for the other threads before they go.
    std::vector<std::future<void>> autres;
    for (unsigned i = 1; i < travailleurs; ++i) autres.push_back(std::async(std::launch::async, travailler));
    travailler();
    for (auto& autre : autres) autre.get();
  }

  uLong adler = faites.front().adler;
  for (std::size_t i = 1; i < faites.size(); ++i)
    adler = adler32_combine(adler, faites[i].adler, static_cast<z_off_t>(faites[i].taille));

  std::size_t total = 0;
  for (const Bande& b : faites) total += b.ecrits;
  // A chunk's length has 31 bits.
  if (total + 6 > 0x7fffffffu) throw std::length_error("image trop grande pour un PNG rapide");
  std::string png;
  png.reserve(total + 128);
  grandes_pages(png.data(), png.capacity());
  png.append("\x89PNG\r\n\x1a\n", 8);
  std::string entete;
  ajouter_u32(entete, static_cast<std::uint32_t>(image.largeur));
  ajouter_u32(entete, static_cast<std::uint32_t>(image.hauteur));
  // 8 bits, truecolour with or without alpha, deflate, adaptive filtering, no interlace.
  entete.append({8, static_cast<char>(image.canaux == 4 ? 6 : 2), 0, 0, 0});
  ajouter_bloc(png, "IHDR", {entete});
  // The zlib header of the fastest level (0x78 0x01), then the bands, then their Adler-32.
  static constexpr char ZLIB[] = {0x78, 0x01};
  std::string fin_zlib;
  ajouter_u32(fin_zlib, static_cast<std::uint32_t>(adler));
  std::vector<std::string_view> idat{std::string_view(ZLIB, 2)};
  for (const Bande& b : faites) idat.push_back(b.vue());
  idat.emplace_back(fin_zlib);
  ajouter_bloc(png, "IDAT", idat);
  ajouter_bloc(png, "IEND", {});
  return png;
}

}  // namespace quillax::images
