#pragma once

#include <windows.h>

#include <cstdint>

#include "capture/windows_systeme.hpp"

namespace quillax::windows {

// A device context obtained for a window (or the screen, with no window),
// released with it.
class ContexteFenetre {
 public:
  ContexteFenetre(HWND fenetre, HDC contexte) : fenetre_(fenetre), contexte_(contexte) {}
  ~ContexteFenetre() {
    if (contexte_) ReleaseDC(fenetre_, contexte_);
  }
  ContexteFenetre(const ContexteFenetre&) = delete;
  ContexteFenetre& operator=(const ContexteFenetre&) = delete;
  HDC get() const { return contexte_; }

 private:
  HWND fenetre_;
  HDC contexte_;
};

// A memory context compatible with `source` holding a bitmap of the given
// size; the bitmap then the context are deleted with it.
class BitmapMemoire {
 public:
  BitmapMemoire(HDC source, int largeur, int hauteur);
  ~BitmapMemoire();
  BitmapMemoire(const BitmapMemoire&) = delete;
  BitmapMemoire& operator=(const BitmapMemoire&) = delete;

  HDC contexte() const { return contexte_; }
  int lire_bits(std::uint32_t debut, std::uint32_t lignes, std::uint8_t* tampon, const capture::EnTeteBitmap& entete,
                std::uint32_t usage);

 private:
  HDC contexte_;
  HBITMAP bitmap_;
  HGDIOBJ ancien_;
};

}  // namespace quillax::windows
