#include "services/presse_papiers.hpp"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "base/fichiers.hpp"
#include "base/nombres.hpp"
#include "base/session.hpp"
#include "base/utf8.hpp"
#include "config/systeme.hpp"
#include "services/executer.hpp"

namespace quillax::presse_papiers {

namespace fs = std::filesystem;

namespace {

constexpr auto LIMITE = std::chrono::seconds(30);
// wl-copy hands its data over in milliseconds where the desktop lets it. GNOME gives it no
// clipboard: without a keyboard in the seat it fails at once, with one it waits for a
// focus that never comes.
constexpr auto LIMITE_WL_COPY = std::chrono::seconds(3);

// Error output as text: invalid UTF-8 bytes replaced, blanks trimmed.
std::string texte_erreur(const std::string& octets) { return rogner(texte_utf8(octets)); }

std::string remplacer(std::string_view texte, char cherche, std::string_view par) {
  std::string resultat;
  for (char c : texte) {
    if (c == cherche) resultat += par;
    else resultat += c;
  }
  return resultat;
}

// PowerShell also ends a single-quoted string at the typographic quotes; each
// of them, like the plain one, stands for itself when doubled.
constexpr std::string_view APOSTROPHES_POWERSHELL[] = {"'", "\u2018", "\u2019", "\u201A", "\u201B"};

// Quotes are matched as whole UTF-8 sequences, so i moves by one byte or by the quote's full
// length. "l'eau" becomes "l''eau"; other characters pass through byte by byte.
std::string echapper_powershell(std::string_view texte) {
  std::string resultat;
  for (std::size_t i = 0; i < texte.size();) {
    const std::string_view reste = texte.substr(i);
    const auto* apostrophe = std::find_if(std::begin(APOSTROPHES_POWERSHELL), std::end(APOSTROPHES_POWERSHELL),
                                          [&](std::string_view a) { return reste.starts_with(a); });
    if (apostrophe == std::end(APOSTROPHES_POWERSHELL)) {
      resultat += texte[i++];
    } else {
      resultat.append(*apostrophe).append(*apostrophe);
      i += apostrophe->size();
    }
  }
  return resultat;
}

}  // namespace

void _executer(const std::vector<std::string>& commande) {
  const ResultatExecution resultat = executer(commande, LIMITE);
  if (resultat.code == 0) return;
  std::string detail = texte_erreur(resultat.erreurs);
  // A program that fails without a word is at least named; commande must therefore not be empty.
  if (detail.empty()) detail = commande.front();
  throw CopieEchouee("Copie au presse-papiers échouée: " + detail);
}

std::vector<std::string> commande_mac(std::string_view chemin) {
  // Backslashes go first: the other way round, those added before the quotes would be doubled too.
  const std::string echappe = remplacer(remplacer(chemin, '\\', "\\\\"), '"', "\\\"");
  return {"osascript", "-e", "set the clipboard to (read (POSIX file \"" + echappe + "\") as «class PNGf»)"};
}

std::vector<std::string> commande_windows(std::string_view chemin) {
  const std::string echappe = echapper_powershell(chemin);
  // The Windows Forms clipboard works only from a single-threaded apartment, hence -STA.
  return {"powershell", "-NoProfile", "-STA", "-Command",
          "Add-Type -AssemblyName System.Windows.Forms;Add-Type -AssemblyName System.Drawing;"
          "$img = [System.Drawing.Image]::FromFile('" +
              echappe + "');[System.Windows.Forms.Clipboard]::SetImage($img);$img.Dispose()"};
}

void _copier_mac(const fs::path& chemin) { _executer(commande_mac(chemin.string())); }

void _copier_windows(const fs::path& chemin) {
  // string() would give the Windows code page, which the command line (UTF-8 here) would misread.
  const std::u8string utf8 = chemin.u8string();
  _executer(commande_windows(std::string(utf8.begin(), utf8.end())));
}

void _copier_linux(const fs::path& chemin) {
  if (_wayland() && trouver_programme("wl-copy")) {
    const std::string image = lire_fichier(chemin, "Fichier introuvable: ");
    ResultatExecution resultat;
    try {
      resultat = executer({"wl-copy", "--type", "image/png"}, LIMITE_WL_COPY, image);
    } catch (const DelaiDepasse&) {
      throw PressePapiersIndisponible("wl-copy ne répond pas: le bureau ne lui donne pas le presse-papiers");
    }
    if (resultat.code != 0)
      throw PressePapiersIndisponible("wl-copy a échoué: " + texte_erreur(resultat.erreurs));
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
  // canonical fails on a missing file and gives an absolute path, which on Linux starts with "/"
  // and so cannot pass for an option of xclip.
  const fs::path absolu = fs::canonical(chemin, erreur);
  if (erreur || !fs::is_regular_file(absolu)) throw std::runtime_error("Fichier introuvable: " + chemin.string());
  switch (config::systeme_courant()) {
    case config::Systeme::MacOS: return _copier_mac(absolu);
    case config::Systeme::Windows: return _copier_windows(absolu);
    case config::Systeme::Autre: return _copier_linux(absolu);
  }
}

}  // namespace quillax::presse_papiers
