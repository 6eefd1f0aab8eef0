#pragma once

#include "capture/adaptateur.hpp"
#include "capture/saisisseur.hpp"
#include "capture/windows_systeme.hpp"

namespace quillax::capture {

inline constexpr int LARGEUR_MIN_WINDOWS = 80;
inline constexpr int HAUTEUR_MIN_WINDOWS = 60;
inline constexpr int TAILLE_CLASSE = 256;

// Windows: pointer and top-level windows through Win32, a window captured by
// printing its full rendered content, or else by grabbing its screen area.
// Bounds, pointer and grabber all count physical pixels of the virtual desktop.
class AdaptateurWindows final : public Adaptateur {
 public:
  // Makes the process per-monitor DPI aware, once, before anything is measured.
  AdaptateurWindows(SystemeWindows& systeme, FabriqueSaisisseur saisisseur);

  std::vector<Fenetre> lister_fenetres() override;
  Image capturer_fenetre(const Fenetre& fenetre) override;
  std::optional<Souris> position_souris() override;

  // Left, top, width and height without the invisible border and shadow.
  Zone _bornes(Poignee fenetre);
  bool _cachee(Poignee fenetre);
  // The window's own pixels as RGB, even where other windows cover it.
  std::optional<Image> _print_window(Poignee fenetre, int largeur, int hauteur);

 private:
  SystemeWindows& systeme_;
  FabriqueSaisisseur saisisseur_;
};

}  // namespace quillax::capture
