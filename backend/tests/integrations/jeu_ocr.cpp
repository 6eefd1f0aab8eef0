/*
 * Supplies recognition tests with pictures and the text each one shows. jeu_ocr() lists the cases
 * as plain data, and png_cas() draws one with libvips: glyph coverage, centred on a canvas, mapped
 * to two grey levels, then encoded as PNG. mots() splits texts so they can be compared word by
 * word.
 */
#include "integrations/jeu_ocr.hpp"

#include <vips/vips8>

#include <memory>
#include <sstream>
#include <stdexcept>

namespace quillax::test {

namespace {

using vips::VImage;

constexpr const char* PHRASES[] = {
    "Facture réglée à Lyon mardi",         "Fenêtre principale ouverte depuis midi",
    "Envoyer le rapport avant vendredi",   "Copier le texte de cette zone",
    "Préférences système et écran externe", "Quillax garde chaque capture",
};

// Compares the ink alone: two tints with the same ink would give cases the same name.
std::string nom_teinte(const Teinte& t) {
  if (t.encre == SOMBRE_SUR_CLAIR.encre) return "sombre";
  if (t.encre == CLAIR_SUR_SOMBRE.encre) return "clair";
  return "gris";
}

}  // namespace

void PrintTo(const CasOcr& cas, std::ostream* flux) { *flux << cas.nom; }

std::vector<CasOcr> jeu_ocr() {
  std::vector<CasOcr> cas;
  std::size_t phrase = 0;
  for (const int taille : {9, 11, 14, 20, 32, 48})
    for (const char* style : {"", "Bold", "Italic"})
      for (const Teinte& teinte : {SOMBRE_SUR_CLAIR, CLAIR_SUR_SOMBRE, GRIS_SUR_GRIS}) {
        const std::string nom = std::to_string(taille) + "px_" + (*style ? style : "Regular") + "_" + nom_teinte(teinte);
        // The phrase counter runs on across the three loops. With nine cases per size and six
        // phrases, size 9 starts at phrase 0 and size 11 at phrase 3.
        cas.push_back({nom, PHRASES[phrase++ % std::size(PHRASES)], taille, style, teinte});
      }
  cas.push_back({"fenetre_322x110_italique", "Bonjour le monde", 30, "Italic", SOMBRE_SUR_CLAIR, 322, 110});
  return cas;
}

std::string png_cas(const CasOcr& cas) {
  if (VIPS_INIT("quillax-tests") != 0) throw std::runtime_error("libvips ne démarre pas");
  const std::string police = "DejaVu Sans " + (cas.style.empty() ? "" : cas.style + " ") + std::to_string(cas.taille);
  // At 72 dots per inch a point is a pixel.
  const VImage glyphes = VImage::text(cas.texte.c_str(), VImage::option()->set("font", police.c_str())->set("dpi", 72));
  const int marge = std::max(8, cas.taille);
  const int largeur = cas.largeur ? cas.largeur : glyphes.width() + 2 * marge;
  const int hauteur = cas.hauteur ? cas.hauteur : glyphes.height() + 2 * marge;
  // In a window of fixed size, embed would crop larger glyphs and lose words the case expects.
  if (glyphes.width() > largeur || glyphes.height() > hauteur) throw std::logic_error("texte trop grand: " + cas.nom);
  const VImage encre = glyphes.embed((largeur - glyphes.width()) / 2, (hauteur - glyphes.height()) / 2, largeur, hauteur);
  // The glyphs' coverage mixes ink and background.
  const double a = (cas.teinte.encre - cas.teinte.fond) / 255.0;
  // Coverage 0 gives fond and 255 gives encre. For dark on light, 255 becomes 255 - 223 = 32, and
  // glyph edges fall in between.
  const VImage gris = encre.linear(a, cas.teinte.fond).cast(VIPS_FORMAT_UCHAR);
  const VImage rgb = gris.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W))
                         .colourspace(VIPS_INTERPRETATION_sRGB);
  void* tampon = nullptr;
  std::size_t taille = 0;
  rgb.write_to_buffer(".png", &tampon, &taille);
  // The guard releases the libvips buffer after the string has copied it, or if that copy throws.
  const std::unique_ptr<void, decltype(&g_free)> tenu(tampon, g_free);
  return std::string(static_cast<const char*>(tampon), taille);
}

std::vector<std::string> mots(const std::string& texte) {
  std::istringstream flux(texte);
  std::vector<std::string> resultat;
  for (std::string mot; flux >> mot;) resultat.push_back(mot);
  return resultat;
}

}  // namespace quillax::test
