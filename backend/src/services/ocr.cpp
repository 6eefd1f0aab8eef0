#include "services/ocr.hpp"

#include <dlfcn.h>
#include <tesseract/capi.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "base/nombres.hpp"
#include "services/images.hpp"
#include "services/lignes_ocr.hpp"
#include "services/preparation_ocr.hpp"

namespace quillax::ocr {

namespace {

// unique_ptr calls its deleter only on a non-null handle, so a failed dlopen closes nothing.
struct Fermer {
  void operator()(void* bibliotheque) const { dlclose(bibliotheque); }
};

// The few functions of Tesseract's C API that a recognition needs, found in
// the shared library at run time so that the engine starts without it.
class Tesseract {
 public:
  static std::optional<Tesseract> charger() {
    const char* choisie = std::getenv(VARIABLE_BIBLIOTHEQUE);
    Tesseract t;
    t.bibliotheque_.reset(dlopen(choisie && *choisie ? choisie : BIBLIOTHEQUE, RTLD_NOW | RTLD_LOCAL));
    const bool complete = t.bibliotheque_ && t.trouver(t.creer, "TessBaseAPICreate") &&
                          t.trouver(t.supprimer, "TessBaseAPIDelete") && t.trouver(t.initialiser, "TessBaseAPIInit3") &&
                          t.trouver(t.fixer_image, "TessBaseAPISetImage") &&
                          t.trouver(t.texte_utf8, "TessBaseAPIGetUTF8Text") &&
                          t.trouver(t.liberer_texte, "TessDeleteText") && t.trouver(t.terminer, "TessBaseAPIEnd") &&
                          t.trouver(t.langues_chargees, "TessBaseAPIGetLoadedLanguagesAsVector") &&
                          t.trouver(t.langues_installees, "TessBaseAPIGetAvailableLanguagesAsVector") &&
                          t.trouver(t.liberer_liste, "TessDeleteTextArray") &&
                          t.trouver(t.lire, "TessBaseAPIRecognize") && t.trouver(t.creer_moniteur, "TessMonitorCreate") &&
                          t.trouver(t.supprimer_moniteur, "TessMonitorDelete") &&
                          t.trouver(t.fixer_echeance, "TessMonitorSetDeadlineMSecs") &&
                          t.trouver(t.fixer_mode_page, "TessBaseAPISetPageSegMode") &&
                          t.trouver(t.fixer_variable, "TessBaseAPISetVariable") &&
                          t.trouver(t.confiance, "TessBaseAPIMeanTextConf");
    if (!complete) return std::nullopt;
    return t;
  }

  // The languages whose data Tesseract finds in its data folder.
  std::set<std::string> installees(TessBaseAPI* api) const {
    std::set<std::string> noms;
    char** liste = langues_installees(api);
    // The list ends with a null pointer. Names are copied into the set before the library's own
    // function frees the list.
    for (char** nom = liste; nom && *nom; ++nom) noms.insert(*nom);
    if (liste) liberer_liste(liste);
    return noms;
  }

  // The first entry is the main language's name, empty when none was loaded.
  bool langue_chargee(TessBaseAPI* api) const {
    char** liste = langues_chargees(api);
    const bool une = liste && liste[0] && *liste[0];
    if (liste) liberer_liste(liste);
    return une;
  }

  decltype(&TessBaseAPICreate) creer = nullptr;
  decltype(&TessBaseAPIDelete) supprimer = nullptr;
  decltype(&TessBaseAPIInit3) initialiser = nullptr;
  decltype(&TessBaseAPISetImage) fixer_image = nullptr;
  decltype(&TessBaseAPIGetUTF8Text) texte_utf8 = nullptr;
  decltype(&TessDeleteText) liberer_texte = nullptr;
  decltype(&TessBaseAPIEnd) terminer = nullptr;
  decltype(&TessBaseAPIGetLoadedLanguagesAsVector) langues_chargees = nullptr;
  decltype(&TessBaseAPIGetAvailableLanguagesAsVector) langues_installees = nullptr;
  decltype(&TessDeleteTextArray) liberer_liste = nullptr;
  decltype(&TessBaseAPIRecognize) lire = nullptr;
  decltype(&TessMonitorCreate) creer_moniteur = nullptr;
  decltype(&TessMonitorDelete) supprimer_moniteur = nullptr;
  decltype(&TessMonitorSetDeadlineMSecs) fixer_echeance = nullptr;
  decltype(&TessBaseAPISetPageSegMode) fixer_mode_page = nullptr;
  decltype(&TessBaseAPISetVariable) fixer_variable = nullptr;
  decltype(&TessBaseAPIMeanTextConf) confiance = nullptr;

 private:
  template <typename Fonction>
  bool trouver(Fonction& fonction, const char* nom) {
    fonction = reinterpret_cast<Fonction>(dlsym(bibliotheque_.get(), nom));
    return fonction != nullptr;
  }

  std::unique_ptr<void, Fermer> bibliotheque_;
};

// What Tesseract reads when given no language list. Named here because the
// C API, given none at all, loads no language and then crashes in recognition.
constexpr const char* LANGUE_PAR_DEFAUT = "eng";

// Paper above and below a line, and before and after it, as shares of its
// height: the glyphs then fill over half of the height Tesseract's network
// reads. Smaller glyphs read faster and less surely: much beyond this, digits
// and letters of a terminal's font start to be mistaken for others.
constexpr double MARGE_LIGNE = 0.4;
constexpr double MARGE_COTES = 0.3;
constexpr int MARGE_MIN = 2;
// A line read with less confidence (0 to 100) in the list's first language is
// read again in the others, and the surest reading kept; Tesseract's own retry
// reads again every word not in its dictionary, which on a screen is most of
// them, for no word gained. Only when such lines make this share of the text's
// width, as text in another script does: icons and specks read as nothing
// make a few hundredths of a screen, not worth loading another language.
constexpr int CONFIANCE_SUFFISANTE = 20;
constexpr double PART_DOUTEUSE_MIN = 0.1;

using Horloge = std::chrono::steady_clock;

// The language names of an acceptable list, in order, once each.
std::vector<std::string> noms_langues(std::string_view liste) {
  std::vector<std::string> noms;
  while (!liste.empty()) {
    const std::size_t fin = std::min(liste.find('+'), liste.size());
    const std::string nom(liste.substr(0, fin));
    if (!nom.empty() && std::find(noms.begin(), noms.end(), nom) == noms.end()) noms.push_back(nom);
    liste.remove_prefix(std::min(fin + 1, liste.size()));
  }
  return noms;
}

// The prepared picture read line by line, one Tesseract instance per
// language, each opened when first needed and kept for every line.
class Lecture {
 public:
  // The page: dark-on-light grey, one channel.
  Lecture(const Tesseract& t, const Image& page) : t_(t), page_(page) {}

  // Opens the first language of the list that loads; false when none does.
  bool ouvrir(const std::vector<std::string>& langues) {
    for (std::size_t k = 0; k < langues.size(); ++k)
      if (Instance instance = charger(langues[k])) {
        instances_.push_back(std::move(instance));
        autres_.assign(langues.begin() + static_cast<std::ptrdiff_t>(k) + 1, langues.end());
        return true;
      }
    return false;
  }

  std::set<std::string> installees() const { return t_.installees(instances_.front().get()); }

  struct Lu {
    std::string texte;
    int confiance = -1;
  };

  // One stretch read in the k-th language of the list that loads; nullopt
  // once the time is up.
  std::optional<Lu> lire(const Segment& s, std::size_t k, Horloge::time_point fin) {
    TessBaseAPI* api = instance(k);
    const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - Horloge::now()).count();
    if (reste <= 0) return std::nullopt;
    const Image ligne = isoler(s);
    t_.fixer_image(api, ligne.octets.data(), ligne.largeur, ligne.hauteur, 1, ligne.largeur);
    const std::unique_ptr<ETEXT_DESC, decltype(t_.supprimer_moniteur)> moniteur(t_.creer_moniteur(),
                                                                               t_.supprimer_moniteur);
    if (!moniteur) return std::nullopt;
    t_.fixer_echeance(moniteur.get(), static_cast<int>(reste));
    if (t_.lire(api, moniteur.get()) != 0) return std::nullopt;
    char* texte = t_.texte_utf8(api);
    Lu lu{texte ? texte : "", t_.confiance(api)};
    if (texte) t_.liberer_texte(texte);
    // A line read as several lines still reads as one.
    std::replace(lu.texte.begin(), lu.texte.end(), '\n', ' ');
    lu.texte = rogner(lu.texte);
    return lu;
  }

  // Whether the list has a k-th language that loads, opening it if need be.
  bool langue(std::size_t k) { return instance(k) != nullptr; }

 private:
  struct Terminer {
    const Tesseract* t;
    void operator()(TessBaseAPI* api) const {
      t->terminer(api);
      t->supprimer(api);
    }
  };
  using Instance = std::unique_ptr<TessBaseAPI, Terminer>;

  Instance charger(const std::string& langue) const {
    Instance api(t_.creer(), Terminer{&t_});
    // A list such as "~eng" initialises without error yet loads nothing, and
    // recognising with no language at all crashes the whole process.
    if (!api || t_.initialiser(api.get(), nullptr, langue.c_str()) != 0 || !t_.langue_chargee(api.get())) return nullptr;
    // The picture is already dark on light, so Tesseract need not try each
    // line inverted; each picture given is one line, read whole.
    t_.fixer_mode_page(api.get(), tesseract::PSM_RAW_LINE);
    t_.fixer_variable(api.get(), "tessedit_do_invert", "0");
    return api;
  }

  // The stretch alone on its paper, within a margin. Tesseract scales the
  // whole picture to the height its network reads, so the margin sets the
  // glyphs' size there, and with it the cost: the line is shorter to read
  // when the glyphs are smaller. The neighbouring lines are left out, which
  // Tesseract would read as part of the line.
  Image isoler(const Segment& s) const {
    const int haut = static_cast<int>(MARGE_LIGNE * s.hauteur) + MARGE_MIN;
    const int cote = std::max(MARGE_MIN, static_cast<int>(MARGE_COTES * s.hauteur));
    Image ligne{s.largeur + 2 * cote, s.hauteur + 2 * haut, 1, {}};
    ligne.octets.assign(static_cast<std::size_t>(ligne.largeur) * ligne.hauteur, papier(s));
    for (int y = 0; y < s.hauteur; ++y)
      std::copy_n(&page_.octets[static_cast<std::size_t>(s.y + y) * page_.largeur + s.x], s.largeur,
                  &ligne.octets[static_cast<std::size_t>(y + haut) * ligne.largeur + cote]);
    return ligne;
  }

  // The stretch's commonest grey level: paper covers most of a line. Grey
  // paper stays grey, or the margin would stand out as the lightest thing.
  std::uint8_t papier(const Segment& s) const {
    std::array<int, 256> histogramme{};
    for (int y = s.y; y < s.y + s.hauteur; ++y)
      for (int x = s.x; x < s.x + s.largeur; ++x) ++histogramme[page_.octets[static_cast<std::size_t>(y) * page_.largeur + x]];
    return static_cast<std::uint8_t>(std::max_element(histogramme.begin(), histogramme.end()) - histogramme.begin());
  }

  // The instance of the k-th language opened, null past the last one that loads.
  TessBaseAPI* instance(std::size_t k) {
    while (k >= instances_.size() && !autres_.empty()) {
      Instance suivante = charger(autres_.front());
      autres_.erase(autres_.begin());
      if (suivante) instances_.push_back(std::move(suivante));
    }
    return k < instances_.size() ? instances_[k].get() : nullptr;
  }

  const Tesseract& t_;
  const Image& page_;
  std::vector<Instance> instances_;
  std::vector<std::string> autres_;
};

// The outcome of one try: texte is set only on success, and installees is filled only then.
// delai_depasse sets a stopped recognition apart from the failures that deserve a second try.
struct Essai {
  std::optional<std::string> texte;
  std::string erreur;
  bool delai_depasse = false;
  std::set<std::string> installees{};
};

// Each stretch in reading order: stretches of one row joined by a blank, rows by a line break.
Essai reconnaitre(const Tesseract& t, const Image& page, const std::vector<Segment>& segments,
                  const std::vector<std::string>& langues, const std::string& liste, Horloge::time_point fin) {
  Lecture lecture(t, page);
  if (!lecture.ouvrir(langues)) return {std::nullopt, "Tesseract ne peut pas charger « " + liste + " »"};
  const Essai interrompu{std::nullopt, "reconnaissance interrompue", true};
  std::vector<Lecture::Lu> lus;
  lus.reserve(segments.size());
  long largeur = 0, douteuse = 0;
  for (const Segment& segment : segments) {
    std::optional<Lecture::Lu> lu = lecture.lire(segment, 0, fin);
    if (!lu) return interrompu;
    largeur += segment.largeur;
    if (lu->confiance < CONFIANCE_SUFFISANTE) douteuse += segment.largeur;
    lus.push_back(std::move(*lu));
  }
  if (douteuse > 0 && douteuse >= PART_DOUTEUSE_MIN * static_cast<double>(largeur))
    for (std::size_t k = 1; lecture.langue(k); ++k)
      for (std::size_t i = 0; i < segments.size(); ++i) {
        if (lus[i].confiance >= CONFIANCE_SUFFISANTE) continue;
        std::optional<Lecture::Lu> lu = lecture.lire(segments[i], k, fin);
        if (!lu) return interrompu;
        if (lu->confiance > lus[i].confiance) lus[i] = std::move(*lu);
      }

  std::string texte;
  int rangee = -1;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (lus[i].texte.empty()) continue;
    if (!texte.empty()) texte += segments[i].rangee == rangee ? " " : "\n";
    rangee = segments[i].rangee;
    texte += lus[i].texte;
  }
  return {std::move(texte), "", false, lecture.installees()};
}

// The languages of the list that Tesseract does not have, in the list's order.
std::vector<std::string> absentes(std::string_view liste, const std::set<std::string>& installees) {
  std::vector<std::string> noms;
  while (!liste.empty()) {
    // The last name has no "+" after it: find then gives npos, brought back to the list's length.
    // "fra+eng" is cut at 3, leaving "eng", then cut at 3 again, leaving nothing, which ends the
    // loop.
    const std::size_t fin = std::min(liste.find('+'), liste.size());
    const std::string nom(liste.substr(0, fin));
    // Empty names are skipped and a repeated name is reported once.
    if (!nom.empty() && !installees.contains(nom) && std::find(noms.begin(), noms.end(), nom) == noms.end())
      noms.push_back(nom);
    liste.remove_prefix(std::min(fin + 1, liste.size()));
  }
  return noms;
}

// For "chi_sim" and "script/Latin", both names are listed but only tesseract-ocr-chi-sim is
// offered as a package. When only scripts are missing, the Debian part is left out.
std::string avertissement(const std::vector<std::string>& noms) {
  if (noms.empty()) return "";
  std::string liste, paquets;
  for (const std::string& nom : noms) {
    liste += (liste.empty() ? "" : ", ") + nom;
    // Debian's package of a language: its name with "-" for "_" ("chi_sim":
    // tesseract-ocr-chi-sim); scripts have names of their own, not told here.
    if (nom.find('/') != std::string::npos) continue;
    std::string paquet = nom;
    std::replace(paquet.begin(), paquet.end(), '_', '-');
    paquets += " tesseract-ocr-" + paquet;
  }
  const bool une = noms.size() == 1;
  const std::string pronom = une ? "la" : "les";
  return std::string(une ? "Langue de reconnaissance non installée: " : "Langues de reconnaissance non installées: ") +
         liste + ". Installez-" + pronom + " (" + (paquets.empty() ? "" : "Debian/Ubuntu: apt install" + paquets + "; ") +
         "macOS: brew install tesseract-lang) ou retirez-" + pronom + " des Réglages.";
}

}  // namespace

// Every name must pass, and an empty one fails: "", "fra+" and "script/" are all refused.
bool langues_acceptables(std::string_view liste) {
  constexpr std::string_view script = "script/";
  for (;;) {
    const std::size_t fin = liste.find('+');
    std::string_view nom = liste.substr(0, fin);
    if (nom.starts_with(script)) nom.remove_prefix(script.size());
    // The unsigned char parameter matters: isalnum is undefined for negative values, which bytes
    // beyond ASCII could give as plain char.
    const bool valide = !nom.empty() && std::all_of(nom.begin(), nom.end(), [](unsigned char c) {
      return std::isalnum(c) || c == '_' || c == '-';
    });
    if (!valide) return false;
    if (fin == std::string_view::npos) return true;
    liste.remove_prefix(fin + 1);
  }
}

Json en_json(const Resultat& resultat) {
  Json json{{"disponible", resultat.disponible}, {"texte", resultat.texte}, {"message", resultat.message}};
  if (!resultat.avertissement.empty()) json["avertissement"] = resultat.avertissement;
  return json;
}

namespace {

// The prepared page read. Its stretches are found before any Tesseract
// instance is opened: the line finder's work on a large page and the
// instances' models never take memory at once.
Resultat lire_page(const Tesseract& tesseract, const PagePreparee& preparee, const std::string& langues,
                   Horloge::time_point fin) {
  const Image& page = preparee.gris;
  const std::vector<Segment> segments = segments_de_texte(page, preparee.facteur);
  const std::string liste = langues.empty() ? std::string(LANGUES_DEFAUT) : langues;
  const bool acceptable = langues_acceptables(liste);

  Essai essai =
      reconnaitre(tesseract, page, segments, acceptable ? noms_langues(liste) : std::vector<std::string>{}, liste, fin);
  if (!essai.texte && !essai.delai_depasse) {
    const std::string premiere_erreur = essai.erreur;
    essai = reconnaitre(tesseract, page, segments, {LANGUE_PAR_DEFAUT}, LANGUE_PAR_DEFAUT, fin);
    if (!essai.texte && !essai.delai_depasse) return Resultat{true, "", "OCR impossible: " + premiere_erreur};
  }
  if (essai.delai_depasse) return Resultat{true, "", std::string(MESSAGE_DELAI)};
  const std::string manque = acceptable ? avertissement(absentes(liste, essai.installees)) : "";
  return Resultat{true, *essai.texte, "", manque};
}

}  // namespace

Resultat extraire_texte(const std::filesystem::path& chemin, const std::string& langues,
                        std::chrono::milliseconds delai) {
  const auto fin = Horloge::now() + delai;
  const std::optional<Tesseract> tesseract = Tesseract::charger();
  if (!tesseract) return Resultat{false, "", std::string(MESSAGE_INSTALLATION)};
  // The file's pixels, three or four times their grey levels, go before the
  // preparation's work.
  Image gris = en_gris(images::charger(chemin));
  return lire_page(*tesseract, preparer(std::move(gris)), langues, fin);
}

Resultat extraire_texte(const Image& originale, const std::string& langues, std::chrono::milliseconds delai) {
  const auto fin = Horloge::now() + delai;
  const std::optional<Tesseract> tesseract = Tesseract::charger();
  if (!tesseract) return Resultat{false, "", std::string(MESSAGE_INSTALLATION)};
  return lire_page(*tesseract, preparer(en_gris(originale)), langues, fin);
}

}  // namespace quillax::ocr
