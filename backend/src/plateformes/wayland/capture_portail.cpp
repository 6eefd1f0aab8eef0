#include "plateformes/wayland/capture_portail.hpp"

#include <filesystem>
#include <iostream>
#include <string>

#include "capture/core.hpp"
#include "capture/erreurs.hpp"
#include "plateformes/wayland/wayland.hpp"
#include "services/images.hpp"

namespace quillax::capture {

namespace {

namespace fs = std::filesystem;

// Coarse file systems stamp a file up to a second early.
constexpr auto MARGE_HORODATAGE = std::chrono::seconds(1);

// A file written since the request was sent is the portal's copy for us; an
// older one is the user's and stays.
bool ecrit_pour_nous(const fs::path& fichier, fs::file_time_type depart) {
  std::error_code erreur;
  const auto ecrit = fs::last_write_time(fichier, erreur);
  return !erreur && fs::is_regular_file(fichier, erreur) && ecrit + MARGE_HORODATAGE >= depart;
}

}  // namespace

std::optional<Image> capturer_par_portail(std::chrono::milliseconds limite, wayland::ModePortail mode) {
  const auto depart = fs::file_time_type::clock::now();
  const wayland::ReponsePortail reponse = wayland::capture_portail(limite, mode);
  switch (reponse.issue) {
    case wayland::IssuePortail::Refus:
      if (mode == wayland::ModePortail::Choisi) throw ErreurCapture(std::string(MESSAGE_CHOIX_ANNULE));
      throw CaptureRefusee(std::string(MESSAGE_AUTORISATION_DEFAUT));
    case wayland::IssuePortail::RefusMemorise:
      throw CaptureRefusee(std::string(MESSAGE_REFUS_BUREAU));
    case wayland::IssuePortail::Echec:
      std::cerr << "portail de capture: " << reponse.detail << std::endl;
      return std::nullopt;
    case wayland::IssuePortail::Image:
      break;
  }
  const bool a_nous = ecrit_pour_nous(reponse.fichier, depart);
  std::optional<Image> image;
  try {
    image = images::charger(reponse.fichier);
  } catch (const std::exception& e) {
    std::cerr << "portail de capture: image illisible: " << e.what() << std::endl;
  }
  std::error_code ignore;
  if (a_nous) fs::remove(reponse.fichier, ignore);
  return image;
}

}  // namespace quillax::capture
