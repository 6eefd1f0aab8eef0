/*
 * Turns the text printed by wmctrl into window records. The output is cut at newlines, each line
 * is split into nine fields and its numbers are read strictly; lines that do not parse and windows
 * that are too small are dropped. The application name is looked up last, so the callback runs
 * only for windows that are kept.
 */
#include "capture/wmctrl.hpp"

#include <array>
#include <charconv>

namespace quillax::capture {

namespace {

constexpr std::string_view BLANCS = " \t\n\v\f\r";

template <typename Entier>
std::optional<Entier> lire_nombre(std::string_view texte, int base = 10) {
  Entier valeur{};
  const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur, base);
  // The number must fill the whole text: "12px" stops at the p and gives nothing.
  if (erreur != std::errc() || fin != texte.data() + texte.size() || texte.empty()) return std::nullopt;
  return valeur;
}

std::optional<std::int64_t> lire_identifiant(std::string_view texte) {
  // from_chars does not accept a 0x prefix even in base 16, so it is cut off first: "0x03a00007"
  // reads as 60817415.
  if (texte.starts_with("0x") || texte.starts_with("0X")) texte.remove_prefix(2);
  return lire_nombre<std::int64_t>(texte, 16);
}

}  // namespace

std::optional<LigneWmctrl> lire_ligne_wmctrl(std::string_view ligne) {
  std::array<std::string_view, 9> champs;
  for (std::size_t i = 0; i < champs.size(); ++i) {
    const std::size_t debut = ligne.find_first_not_of(BLANCS);
    if (debut == std::string_view::npos) return std::nullopt;
    ligne.remove_prefix(debut);
    // The ninth field takes the rest of the line unsplit, so a title such as "Notes - Page 2"
    // stays whole.
    if (i + 1 == champs.size()) {
      champs[i] = ligne;
      break;
    }
    // Without a further blank the search gives npos; clamped to the size, the field runs to the
    // end and the next turn returns nothing.
    const std::size_t fin = std::min(ligne.find_first_of(BLANCS), ligne.size());
    champs[i] = ligne.substr(0, fin);
    ligne.remove_prefix(fin);
  }
  if (champs[1] == "-1") return std::nullopt;

  const auto id = lire_identifiant(champs[0]);
  const auto pid = lire_nombre<std::int64_t>(champs[2]);
  const auto x = lire_nombre<int>(champs[3]);
  const auto y = lire_nombre<int>(champs[4]);
  const auto largeur = lire_nombre<int>(champs[5]);
  const auto hauteur = lire_nombre<int>(champs[6]);
  if (!id || !pid || !x || !y || !largeur || !hauteur) return std::nullopt;
  return LigneWmctrl{Fenetre{*id, std::string(champs[8]), "", *x, *y, *largeur, *hauteur}, *pid};
}

std::vector<Fenetre> fenetres_wmctrl(std::string_view sortie,
                                     const std::function<std::string(std::int64_t)>& application) {
  std::vector<Fenetre> fenetres;
  while (!sortie.empty()) {
    const std::size_t fin = std::min(sortie.find('\n'), sortie.size());
    std::string_view ligne = sortie.substr(0, fin);
    if (ligne.ends_with('\r')) ligne.remove_suffix(1);
    auto lue = lire_ligne_wmctrl(ligne);
    // Steps over the newline too; the clamp covers a last line that has none.
    sortie.remove_prefix(std::min(fin + 1, sortie.size()));
    if (!lue || lue->fenetre.largeur < LARGEUR_MIN_FENETRE || lue->fenetre.hauteur < HAUTEUR_MIN_FENETRE) continue;
    lue->fenetre.application = application(lue->pid);
    fenetres.push_back(std::move(lue->fenetre));
  }
  return fenetres;
}

}  // namespace quillax::capture
