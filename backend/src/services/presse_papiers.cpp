#include "services/presse_papiers.hpp"

#include <chrono>

#include "capture/linux.hpp"
#include "config.hpp"
#include "fichiers.hpp"
#include "nombres.hpp"
#include "services/executer.hpp"

namespace quillax::presse_papiers {

namespace fs = std::filesystem;

namespace {

constexpr auto LIMITE = std::chrono::seconds(30);

// Error output as text: invalid UTF-8 bytes replaced, blanks trimmed.
std::string texte_erreur(const std::string& octets) {
  std::string propre;
  for (std::size_t i = 0; i < octets.size();) {
    const auto c = static_cast<unsigned char>(octets[i]);
    const int longueur = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool valide = longueur > 0 && i + longueur <= octets.size();
    for (int k = 1; valide && k < longueur; ++k) valide = (static_cast<unsigned char>(octets[i + k]) >> 6) == 2;
    if (valide) {
      propre.append(octets, i, static_cast<std::size_t>(longueur));
      i += static_cast<std::size_t>(longueur);
    } else {
      propre += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return rogner(propre);
}

std::string remplacer(std::string_view texte, char cherche, std::string_view par) {
  std::string resultat;
  for (char c : texte) {
    if (c == cherche) resultat += par;
    else resultat += c;
  }
  return resultat;
}

}  // namespace

void _executer(const std::vector<std::string>& commande) {
  const ResultatExecution resultat = executer(commande, LIMITE);
  if (resultat.code == 0) return;
  std::string detail = texte_erreur(resultat.erreurs);
  if (detail.empty()) detail = commande.front();
  throw CopieEchouee("Copie au presse-papiers échouée: " + detail);
}

std::vector<std::string> commande_mac(std::string_view chemin) {
  const std::string echappe = remplacer(remplacer(chemin, '\\', "\\\\"), '"', "\\\"");
  return {"osascript", "-e", "set the clipboard to (read (POSIX file \"" + echappe + "\") as «class PNGf»)"};
}

std::vector<std::string> commande_windows(std::string_view chemin) {
  const std::string echappe = remplacer(chemin, '\'', "''");
  return {"powershell", "-NoProfile", "-STA", "-Command",
          "Add-Type -AssemblyName System.Windows.Forms;Add-Type -AssemblyName System.Drawing;"
          "$img = [System.Drawing.Image]::FromFile('" +
              echappe + "');[System.Windows.Forms.Clipboard]::SetImage($img);$img.Dispose()"};
}

void _copier_mac(const fs::path& chemin) { _executer(commande_mac(chemin.string())); }

void _copier_windows(const fs::path& chemin) { _executer(commande_windows(chemin.string())); }

void _copier_linux(const fs::path& chemin) {
  if (capture::_wayland() && trouver_programme("wl-copy")) {
    const ResultatExecution resultat =
        executer({"wl-copy", "--type", "image/png"}, LIMITE, lire_fichier(chemin, "Fichier introuvable: "));
    if (resultat.code != 0) throw CopieEchouee("wl-copy a échoué: " + texte_erreur(resultat.erreurs));
    return;
  }
  if (trouver_programme("xclip")) {
    _executer({"xclip", "-selection", "clipboard", "-t", "image/png", "-i", chemin.string()});
    return;
  }
  throw std::runtime_error(
      "Installez xclip (X11) ou wl-clipboard (Wayland) pour copier les images au presse-papiers.");
}

void copier_image(const fs::path& chemin) {
  std::error_code erreur;
  const fs::path absolu = fs::canonical(chemin, erreur);
  if (erreur || !fs::is_regular_file(absolu)) throw std::runtime_error("Fichier introuvable: " + chemin.string());
  switch (config::systeme_courant()) {
    case config::Systeme::MacOS: return _copier_mac(absolu);
    case config::Systeme::Windows: return _copier_windows(absolu);
    case config::Systeme::Autre: return _copier_linux(absolu);
  }
}

}  // namespace quillax::presse_papiers
