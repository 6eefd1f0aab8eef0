/*
 * Answers questions about the cursor and the windows with direct Win32 calls, and hands window
 * text over as UTF-8. A window is captured in two steps: toile_fenetre takes its device context
 * and builds a canvas of the requested size, then the canvas prints the window into its own
 * bitmap, from which the pixels are read.
 */
#include "plateformes/windows/natif.hpp"

#include <windows.h>
// After <windows.h>, which it needs.
#include <dwmapi.h>

#include "plateformes/windows/gdi.hpp"
#include "plateformes/windows/texte.hpp"

namespace quillax::capture {

namespace {

// attribut_dwm lets the system write into an untyped buffer; equal sizes let a RectangleWindows
// receive a RECT there.
static_assert(sizeof(RECT) == sizeof(RectangleWindows));

HWND handle(Poignee fenetre) { return reinterpret_cast<HWND>(fenetre); }

BOOL CALLBACK ajouter_fenetre(HWND fenetre, LPARAM liste) {
  reinterpret_cast<std::vector<Poignee>*>(liste)->push_back(reinterpret_cast<Poignee>(fenetre));
  // TRUE asks for the next window; FALSE would stop the enumeration.
  return TRUE;
}

class ToileFenetreGdi final : public ToileFenetre {
 public:
  // Takes over contexte, which contexte_ releases at the end; the bitmap is built from it while it
  // is held.
  ToileFenetreGdi(HWND fenetre, HDC contexte, int largeur, int hauteur)
      : fenetre_(fenetre), contexte_(fenetre, contexte), bitmap_(contexte, largeur, hauteur) {}

  bool imprimer(std::uint32_t drapeaux) override { return PrintWindow(fenetre_, bitmap_.contexte(), drapeaux); }
  int lire_bits(std::uint32_t debut, std::uint32_t lignes, std::uint8_t* tampon, const EnTeteBitmap& entete,
                std::uint32_t usage) override {
    return bitmap_.lire_bits(debut, lignes, tampon, entete, usage);
  }

 private:
  HWND fenetre_;
  // Declared first, released last: after the bitmap and its memory context.
  windows::ContexteFenetre contexte_;
  windows::BitmapMemoire bitmap_;
};

class SystemeWin32 final : public SystemeWindows {
 public:
  void rendre_conscient_dpi() override { SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2); }

  std::optional<PointWindows> curseur() override {
    POINT point;
    if (!GetCursorPos(&point)) return std::nullopt;
    return PointWindows{point.x, point.y};
  }

  std::vector<Poignee> fenetres() override {
    std::vector<Poignee> liste;
    EnumWindows(ajouter_fenetre, reinterpret_cast<LPARAM>(&liste));
    return liste;
  }

  bool visible(Poignee fenetre) override { return IsWindowVisible(handle(fenetre)); }
  bool iconisee(Poignee fenetre) override { return IsIconic(handle(fenetre)); }
  int longueur_texte(Poignee fenetre) override { return GetWindowTextLengthW(handle(fenetre)); }

  std::string texte(Poignee fenetre, int taille_tampon) override {
    // The size counts the final null: 256 gives at most 255 UTF-16 units. A result of 0, for no
    // title or a failure, gives an empty string.
    std::wstring tampon(static_cast<std::size_t>(taille_tampon), L'\0');
    const int copies = GetWindowTextW(handle(fenetre), tampon.data(), taille_tampon);
    return windows::utf8(std::wstring_view(tampon.data(), static_cast<std::size_t>(copies > 0 ? copies : 0)));
  }

  std::string classe(Poignee fenetre, int taille_tampon) override {
    std::wstring tampon(static_cast<std::size_t>(taille_tampon), L'\0');
    const int copies = GetClassNameW(handle(fenetre), tampon.data(), taille_tampon);
    return windows::utf8(std::wstring_view(tampon.data(), static_cast<std::size_t>(copies > 0 ? copies : 0)));
  }

  std::int32_t attribut_dwm(Poignee fenetre, std::uint32_t attribut, void* valeur, std::uint32_t taille) override {
    // The HRESULT is passed on as it is: negative on failure.
    return DwmGetWindowAttribute(handle(fenetre), attribut, valeur, taille);
  }

  bool rectangle_fenetre(Poignee fenetre, RectangleWindows& rectangle) override {
    RECT r;
    // On failure rectangle keeps its former value.
    if (!GetWindowRect(handle(fenetre), &r)) return false;
    rectangle = RectangleWindows{r.left, r.top, r.right, r.bottom};
    return true;
  }

  std::unique_ptr<ToileFenetre> toile_fenetre(Poignee fenetre, int largeur, int hauteur) override {
    const HDC contexte = GetWindowDC(handle(fenetre));
    if (!contexte) return nullptr;
    return std::make_unique<ToileFenetreGdi>(handle(fenetre), contexte, largeur, hauteur);
  }
};

}  // namespace

SystemeWindows& systeme_windows() {
  // Built on the first call, once even if threads race for it, and kept until the process ends.
  static SystemeWin32 systeme;
  return systeme;
}

}  // namespace quillax::capture
