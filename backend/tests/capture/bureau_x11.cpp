/*
 * Sets up and reads a real X11 desktop for the capture tests by running command-line tools. The
 * tools return before the desktop has settled, so the functions that change it end by polling
 * until a reading confirms the effect, and throw once the deadline passes. Windows are tracked by
 * the process and X identifier that ouvrir_fenetre fills in, which the moving and closing
 * functions need later. The test card gives a background whose pixels can be computed again, so a
 * capture can be compared with known values.
 */
#include "bureau_x11.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "services/executer.hpp"
#include "services/images.hpp"

namespace quillax::test {

namespace {

using namespace std::chrono_literals;

// Given to each tool run and also used for a whole wait, so a wait whose condition runs a tool can
// last longer than this.
constexpr auto DELAI = 10s;

void attendre_que(const std::function<bool()>& condition, const std::string& quoi) {
  const auto echeance = std::chrono::steady_clock::now() + DELAI;
  // Tested before the clock, so a condition that already holds returns without a sleep. An
  // exception thrown by the condition ends the wait at once.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= echeance) throw std::runtime_error("délai dépassé: " + quoi);
    std::this_thread::sleep_for(20ms);
  }
}

// Writes the identifier the way wmctrl prints it, padded to eight digits: 20971523 becomes
// 0x01400003.
std::string hex_fenetre(std::int64_t id) {
  char texte[32];
  std::snprintf(texte, sizeof texte, "0x%08llx", static_cast<unsigned long long>(id));
  return texte;
}

// The `wmctrl -lG` line of the window, empty when it is not listed; nothing when
// wmctrl failed, as it does when another window closes while it lists them.
std::optional<std::string> ligne_wmctrl(std::int64_t id) {
  const ResultatExecution r = executer({"wmctrl", "-lG"}, DELAI);
  if (r.code != 0) return std::nullopt;
  std::istringstream lignes(r.sortie);
  const std::string debut = hex_fenetre(id) + " ";
  for (std::string ligne; std::getline(lignes, ligne);)
    if (ligne.starts_with(debut)) return ligne;
  return "";
}

}  // namespace

std::string outil(const std::vector<std::string>& arguments) {
  const ResultatExecution r = executer(arguments, DELAI);
  if (r.code != 0) throw std::runtime_error(arguments.front() + " a échoué (" + std::to_string(r.code) + "): " + r.erreurs);
  return r.sortie;
}

std::string fenetres_listees() {
  const ResultatExecution r = executer({"wmctrl", "-l"}, DELAI);
  // A caller cannot tell a failed run from an empty desktop here, so an absent title proves
  // nothing by itself.
  return r.code == 0 ? r.sortie : "";
}

Image mire(int largeur, int hauteur) {
  Image image{largeur, hauteur, 3, std::vector<std::uint8_t>(static_cast<std::size_t>(largeur) * hauteur * 3)};
  std::uint8_t* p = image.octets.data();
  for (int y = 0; y < hauteur; ++y)
    for (int x = 0; x < largeur; ++x, p += 3) {
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      // Red and green wrap every 256 pixels; blue holds what they lose, four bits for each axis.
      // At (700, 300) the pixel is 188, 44 and 2 << 4 | 1 = 33.
      p[2] = static_cast<std::uint8_t>((x >> 8) << 4 | (y >> 8));
    }
  return image;
}

std::uint32_t pixel(const Image& image, int x, int y) {
  // Packs the pixel as 0xRRGGBB, so 188, 44, 33 gives 0xBC2C21. The coordinates must lie inside
  // the image.
  const std::uint8_t* p = image.octets.data() + (static_cast<std::size_t>(y) * image.largeur + x) * image.canaux;
  return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

void afficher_fond(const Image& image, const std::filesystem::path& dossier) {
  const auto chemin = dossier / "fond.png";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // `display` opens it.
  std::ofstream(chemin, std::ios::binary) << images::encoder_png(image);
  // `display` sets the background, then exits with status 1 on Xvfb: its status tells nothing.
  executer({"display", "-window", "root", chemin.string()}, DELAI);
  // One pixel near the bottom right corner stands for the whole picture. On a 1280x800 card it is
  // (1277, 798), expected as #FD1E43.
  const int x = image.largeur - 3;
  const int y = image.hauteur - 2;
  char attendu[16];
  std::snprintf(attendu, sizeof attendu, "#%06X", pixel(image, x, y));
  attendre_que(
      [&] {
        const std::string vu = outil({"import", "-silent", "-window", "root", "-crop",
                                      "1x1+" + std::to_string(x) + "+" + std::to_string(y), "-depth", "8", "txt:-"});
        return vu.find(attendu) != std::string::npos;
      },
      "fond d'écran visible");
}

FenetreTest ouvrir_fenetre(Xvfb& xvfb, const std::string& titre, const std::string& geometrie, pid_t pid_annonce,
                           const std::string& fond) {
  FenetreTest fenetre;
  std::vector<std::string> commande{"xmessage", "-title", titre, "-geometry", geometrie};
  if (!fond.empty()) commande.insert(commande.end(), {"-bg", fond});
  commande.push_back("Quillax");
  fenetre.pid = xvfb.lancer(commande);
  // The anchors keep longer titles from matching, but the title is read as a regular expression.
  // With several matches the first identifier is taken, so titles should differ.
  const std::string trouve = outil({"xdotool", "search", "--sync", "--name", "^" + titre + "$"});
  fenetre.id = std::stoll(trouve);
  // xmessage does not announce its process; the window manager lists 0 otherwise.
  outil({"xprop", "-id", std::to_string(fenetre.id), "-f", "_NET_WM_PID", "32c", "-set", "_NET_WM_PID",
         std::to_string(pid_annonce ? pid_annonce : fenetre.pid)});
  attendre_que(
      [&] {
        const auto ligne = ligne_wmctrl(fenetre.id);
        return ligne && !ligne->empty();
      },
      "fenêtre listée: " + titre);
  return fenetre;
}

void fermer_fenetre(const FenetreTest& fenetre) {
  // Signals the process started by ouvrir_fenetre, whatever process the window announces.
  kill(fenetre.pid, SIGTERM);
  waitpid(fenetre.pid, nullptr, 0);
  attendre_que(
      [&] {
        const auto ligne = ligne_wmctrl(fenetre.id);
        // A failed wmctrl run is no proof of closing: the listing must succeed and lack the
        // window.
        return ligne && ligne->empty();
      },
      "fenêtre fermée");
}

PlaceFenetre place_xwininfo(std::int64_t id) {
  std::istringstream lignes(outil({"xwininfo", "-id", std::to_string(id)}));
  PlaceFenetre place;
  // Reads the number after the last colon; stoi skips the blanks before it.
  const auto valeur = [](const std::string& ligne) { return std::stoi(ligne.substr(ligne.rfind(':') + 1)); };
  for (std::string ligne; std::getline(lignes, ligne);) {
    if (ligne.find("Absolute upper-left X:") != std::string::npos) place.gauche = valeur(ligne);
    if (ligne.find("Absolute upper-left Y:") != std::string::npos) place.haut = valeur(ligne);
  }
  return place;
}

void deplacer_fenetre(const FenetreTest& fenetre, int x, int y) {
  outil({"xdotool", "windowmove", std::to_string(fenetre.id), std::to_string(x), std::to_string(y)});
  // The window manager may place the window in more than one step: wait for the place asked
  // (give or take its frame), not for the first change.
  constexpr int CADRE = 50;
  attendre_que(
      [&] {
        const PlaceFenetre place = place_xwininfo(fenetre.id);
        // Asking for x = 1100 accepts 1050 to 1150. A window already that close on both axes ends
        // the wait immediately.
        return std::abs(place.gauche - x) <= CADRE && std::abs(place.haut - y) <= CADRE;
      },
      "fenêtre déplacée");
}

}  // namespace quillax::test
