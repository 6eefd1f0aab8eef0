#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/image.hpp"
#include "support/xvfb.hpp"

namespace quillax::test {

// Runs a tool to its end and returns its output; throws, with its error
// output, when it does not exit 0.
std::string outil(const std::vector<std::string>& arguments);

// What `wmctrl -l` lists; empty while wmctrl fails, as it does when a window
// closes while it lists them.
std::string fenetres_listees();

// A test card where each pixel differs from its neighbours and from every
// other pixel of a screen up to 4096 × 4096, so that a shift or a channel swap shows.
Image mire(int largeur, int hauteur);

// Shows the RGB image as the root window's background and waits until
// `import -window root` sees it.
void afficher_fond(const Image& image, const std::filesystem::path& dossier);

// The pixel (x, y) of an RGB image.
std::uint32_t pixel(const Image& image, int x, int y);

struct FenetreTest {
  pid_t pid = -1;
  std::int64_t id = 0;
};

// An xmessage window with the title and X geometry, listed by the window
// manager, its _NET_WM_PID set to `pid_annonce` (its own process by default),
// on the X colour `fond` when one is given.
FenetreTest ouvrir_fenetre(Xvfb& xvfb, const std::string& titre, const std::string& geometrie,
                           pid_t pid_annonce = 0, const std::string& fond = "");

// Closes it and waits until the window manager no longer lists it.
void fermer_fenetre(const FenetreTest& fenetre);

// Where `xwininfo` places the window's content on the screen.
struct PlaceFenetre {
  int gauche = 0;
  int haut = 0;
};
PlaceFenetre place_xwininfo(std::int64_t id);

// Moves it (its frame's top left) and waits until the window manager reports it moved.
void deplacer_fenetre(const FenetreTest& fenetre, int x, int y);

}  // namespace quillax::test
