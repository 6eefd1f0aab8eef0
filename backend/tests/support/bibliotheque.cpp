/*
 * Builds images with known pixels and drives a real engine over HTTP for the tests. The engine
 * wrapper waits in its constructor until the engine answers, then stores the token header. Its
 * request methods go through client(), which adds that header, and importer builds on post to turn
 * an image into a capture record whose routes chemin can name.
 */
#include "support/bibliotheque.hpp"

#include <stdexcept>

#include "base/base64.hpp"
#include "config/jeton.hpp"
#include "services/images.hpp"

namespace quillax::test {

// The casts keep the low 8 bits: at (40, 2) channel 0 is 282, stored as 26, and the others are
// 130, 42 and 213. Alpha stays between 192 and 255.
std::uint8_t motif_pixel(int x, int y, int c) {
  switch (c) {
    case 0: return static_cast<std::uint8_t>(x * 7 + y);
    case 1: return static_cast<std::uint8_t>(y * 5 + x * 3);
    case 2: return static_cast<std::uint8_t>(x ^ y);
    default: return static_cast<std::uint8_t>(255 - (x + y) % 64);
  }
}

Image motif(int largeur, int hauteur, int canaux) {
  Image image{largeur, hauteur, canaux, {}};
  // The cast comes first so that the whole product is computed in size_t and not in int.
  image.octets.resize(static_cast<std::size_t>(largeur) * hauteur * canaux);
  std::size_t i = 0;
  for (int y = 0; y < hauteur; ++y)
    for (int x = 0; x < largeur; ++x)
      for (int c = 0; c < canaux; ++c) image.octets[i++] = motif_pixel(x, y, c);
  return image;
}

// Red is the top byte of rgba: 0x11223344 gives 11, 22, 33, 44 in hexadecimal, and three channels
// drop the 44. canaux must not exceed 4, or the shift would turn negative.
Image unie(int largeur, int hauteur, std::uint32_t rgba, int canaux) {
  Image image{largeur, hauteur, canaux, {}};
  image.octets.reserve(static_cast<std::size_t>(largeur) * hauteur * canaux);
  for (int p = 0; p < largeur * hauteur; ++p)
    for (int c = 0; c < canaux; ++c) image.octets.push_back(static_cast<std::uint8_t>(rgba >> (24 - 8 * c)));
  return image;
}

// The request must have received a reply, since the result is dereferenced unchecked.
Json json(const httplib::Result& reponse) { return Json::parse(reponse->body); }

std::string chemin(const Json& fiche, const std::string& suite) {
  return "/api/captures/" + std::to_string(fiche["id"].get<int>()) + suite;
}

// isole_ is declared before moteur_, so the redirected folders are in place when the engine starts
// and outlast it.
MoteurAuthentifie::MoteurAuthentifie(OptionsMoteur options) : moteur_(std::move(options)) {
  if (!moteur_.attendre_pret()) throw std::runtime_error("le moteur ne démarre pas: " + moteur_.sortie());
  entetes_ = {{"X-Quillax-Jeton", config::jeton_local()}};
}

httplib::Client MoteurAuthentifie::client() {
  auto c = moteur_.client();
  c.set_read_timeout(std::chrono::seconds(60));
  c.set_default_headers(entetes_);
  return c;
}

httplib::Result MoteurAuthentifie::get(const std::string& chemin) { return client().Get(chemin); }

httplib::Result MoteurAuthentifie::post(const std::string& chemin, const Json& corps) {
  return client().Post(chemin, corps.dump(), "application/json");
}

httplib::Result MoteurAuthentifie::put(const std::string& chemin, const Json& corps) {
  return client().Put(chemin, corps.dump(), "application/json");
}

httplib::Result MoteurAuthentifie::supprimer(const std::string& chemin) { return client().Delete(chemin); }

httplib::Result MoteurAuthentifie::post_brut(const std::string& chemin, const std::string& corps,
                                             const std::string& type) {
  return client().Post(chemin, corps, type);
}

httplib::Result MoteurAuthentifie::post_multipart(const std::string& chemin,
                                                  const httplib::MultipartFormDataItems& parties) {
  return client().Post(chemin, parties);
}

Json MoteurAuthentifie::importer(const Image& image) {
  auto r = post("/api/captures/importer", Json{{"image", encoder_base64(images::encoder_png(image))}});
  // The missing reply is tested first, as it has neither status nor body to read.
  if (!r || r->status != 201) throw std::runtime_error("import refusé: " + (r ? r->body : std::string("pas de réponse")));
  return Json::parse(r->body);
}

}  // namespace quillax::test
