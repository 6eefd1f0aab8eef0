#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/saisisseur.hpp"

// What Windows gives the adapter and the grabber, one plain call each. Nothing
// here may need a library beyond the standard one: the Windows bindings
// include it and are compile-checked without the engine's other libraries.
namespace quillax::capture {

// A window handle as a whole number.
using Poignee = std::uintptr_t;

// The bytes of a RECT, which DwmGetWindowAttribute writes into.
struct RectangleWindows {
  std::int32_t gauche = 0;
  std::int32_t haut = 0;
  std::int32_t droite = 0;
  std::int32_t bas = 0;
};

// The members of a BITMAPINFOHEADER.
struct EnTeteBitmap {
  std::uint32_t taille = 0;
  std::int32_t largeur = 0;
  std::int32_t hauteur = 0;
  std::uint16_t plans = 0;
  std::uint16_t bits = 0;
  std::uint32_t compression = 0;
  std::uint32_t taille_image = 0;
  std::int32_t pixels_par_metre_x = 0;
  std::int32_t pixels_par_metre_y = 0;
  std::uint32_t couleurs = 0;
  std::uint32_t couleurs_importantes = 0;
};

struct PointWindows {
  int x = 0;
  int y = 0;
};

// A bitmap selected into a memory device context; whatever it holds is
// released when it is destroyed.
class ToileMemoire {
 public:
  virtual ~ToileMemoire() = default;
  // GetDIBits of rows debut to debut + lignes into tampon, in the form entete
  // describes; the number of rows read, 0 on failure.
  virtual int lire_bits(std::uint32_t debut, std::uint32_t lignes, std::uint8_t* tampon, const EnTeteBitmap& entete,
                        std::uint32_t usage) = 0;
};

// The bitmap a window is printed into, compatible with the window's device context.
class ToileFenetre : public ToileMemoire {
 public:
  // PrintWindow into the bitmap.
  virtual bool imprimer(std::uint32_t drapeaux) = 0;
};

class SystemeWindows {
 public:
  virtual ~SystemeWindows() = default;

  // SetProcessDpiAwarenessContext with per-monitor awareness, version 2; a failure is ignored.
  virtual void rendre_conscient_dpi() = 0;
  // GetCursorPos; nothing when it fails.
  virtual std::optional<PointWindows> curseur() = 0;
  // Every top-level window, in the order EnumWindows gives them.
  virtual std::vector<Poignee> fenetres() = 0;
  virtual bool visible(Poignee fenetre) = 0;
  virtual bool iconisee(Poignee fenetre) = 0;
  virtual int longueur_texte(Poignee fenetre) = 0;
  // GetWindowTextW and GetClassNameW with a buffer of that many characters, as UTF-8.
  virtual std::string texte(Poignee fenetre, int taille_tampon) = 0;
  virtual std::string classe(Poignee fenetre, int taille_tampon) = 0;
  // DwmGetWindowAttribute: its HRESULT, the value written into `valeur`.
  virtual std::int32_t attribut_dwm(Poignee fenetre, std::uint32_t attribut, void* valeur, std::uint32_t taille) = 0;
  // GetWindowRect.
  virtual bool rectangle_fenetre(Poignee fenetre, RectangleWindows& rectangle) = 0;
  // The window's device context, a memory context compatible with it and a
  // bitmap of that size selected into it; nothing without a window context.
  virtual std::unique_ptr<ToileFenetre> toile_fenetre(Poignee fenetre, int largeur, int hauteur) = 0;
};

// The bitmap's pixels, rows top to bottom, 32 bits each; nothing when they
// cannot be read or the size is empty.
std::optional<Saisie> lire_saisie(ToileMemoire& toile, int largeur, int hauteur);

}  // namespace quillax::capture
