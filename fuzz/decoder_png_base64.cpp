// Any text sent as a Base64 image: it is decoded into a coherent image or
// refused with one of the two expected errors. Anything else (another
// exception, a crash, a sanitizer report) is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/erreurs.hpp"
#include "services/donnees_base64.hpp"
#include "services/images.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  try {
    const quillax::Image image =
        quillax::_decoder_png_base64(std::string_view(reinterpret_cast<const char*>(donnees), taille));
    const std::size_t attendus =
        static_cast<std::size_t>(image.largeur) * static_cast<std::size_t>(image.hauteur) * image.canaux;
    if (image.largeur <= 0 || image.hauteur <= 0 || (image.canaux != 3 && image.canaux != 4) ||
        image.octets.size() != attendus)
      std::abort();
  } catch (const quillax::ErreurHttp& e) {
    if (e.statut() != 400) std::abort();
  } catch (const quillax::images::ErreurImage&) {
    // Bytes the image library cannot read: the route answers with its message.
  }
  return 0;
}
