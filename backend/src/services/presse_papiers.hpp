#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillax::presse_papiers {

// A clipboard command that ran and failed.
class CopieEchouee : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// wl-copy failed: the Wayland desktop serves no clipboard to a program without a window of
// its own in focus (GNOME lacks the protocol wl-copy needs otherwise). The application can
// still copy through its own window.
class PressePapiersIndisponible : public CopieEchouee {
 public:
  using CopieEchouee::CopieEchouee;
};

// Puts the PNG file on the system clipboard as an image.
void copier_image(const std::filesystem::path& chemin);

// Runs a clipboard command (30 s); CopieEchouee with its error output on a non-zero status.
void _executer(const std::vector<std::string>& commande);

// The osascript and powershell command lines for a path, quotes escaped.
std::vector<std::string> commande_mac(std::string_view chemin);
std::vector<std::string> commande_windows(std::string_view chemin);

void _copier_mac(const std::filesystem::path& chemin);
void _copier_windows(const std::filesystem::path& chemin);
void _copier_linux(const std::filesystem::path& chemin);

}  // namespace quillax::presse_papiers
