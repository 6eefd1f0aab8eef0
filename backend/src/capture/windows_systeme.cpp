/*
 * Reads a memory bitmap into a Saisie by describing to GetDIBits the layout wanted, uncompressed
 * rows of 32-bit pixels.
 */
#include "capture/windows_systeme.hpp"

#include "capture/windows_constantes.hpp"

namespace quillax::capture {

std::optional<Saisie> lire_saisie(ToileMemoire& toile, int largeur, int hauteur) {
  if (largeur <= 0 || hauteur <= 0) return std::nullopt;
  EnTeteBitmap entete;
  entete.taille = sizeof(EnTeteBitmap);
  entete.largeur = largeur;
  // A negative height asks for the rows top to bottom.
  entete.hauteur = -hauteur;
  entete.plans = 1;
  entete.bits = 32;
  entete.compression = BI_RGB;
  // Rows of 32-bit pixels already meet the 4-byte row alignment, so there is no padding to count:
  // 100 × 50 takes exactly 20,000 bytes.
  Saisie saisie{largeur, hauteur,
                std::vector<std::uint8_t>(static_cast<std::size_t>(largeur) * static_cast<std::size_t>(hauteur) * 4)};
  if (toile.lire_bits(0, static_cast<std::uint32_t>(hauteur), saisie.bgrx.data(), entete, COULEURS_RGB) == 0)
    return std::nullopt;
  return saisie;
}

}  // namespace quillax::capture
