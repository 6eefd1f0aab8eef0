#include "services/ocr.hpp"

#include <dlfcn.h>
#include <tesseract/capi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "base/nombres.hpp"
#include "services/images.hpp"
#include "services/preparation_ocr.hpp"

namespace quillax::ocr {

namespace {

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
                          t.trouver(t.fixer_variable, "TessBaseAPISetVariable");
    if (!complete) return std::nullopt;
    return t;
  }

  // The languages whose data Tesseract finds in its data folder.
  std::set<std::string> installees(TessBaseAPI* api) const {
    std::set<std::string> noms;
    char** liste = langues_installees(api);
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

 private:
  template <typename Fonction>
  bool trouver(Fonction& fonction, const char* nom) {
    fonction = reinterpret_cast<Fonction>(dlsym(bibliotheque_.get(), nom));
    return fonction != nullptr;
  }

  std::unique_ptr<void, Fermer> bibliotheque_;
};

struct Essai {
  std::optional<std::string> texte;
  std::string erreur;
  bool delai_depasse = false;
  std::set<std::string> installees{};
};

// What Tesseract reads when given no language list. Named here because the
// C API, given none at all, loads no language and then crashes in recognition.
constexpr const char* LANGUE_PAR_DEFAUT = "eng";

// One try on a Tesseract instance of its own.
Essai reconnaitre(const Tesseract& t, const Image& image, const std::string& langues,
                  std::chrono::milliseconds delai) {
  const auto fin = [&t](TessBaseAPI* api) {
    t.terminer(api);
    t.supprimer(api);
  };
  if (!langues_acceptables(langues)) return {std::nullopt, "Tesseract ne peut pas charger « " + langues + " »"};
  const std::unique_ptr<TessBaseAPI, decltype(fin)> api(t.creer(), fin);
  if (!api) return {std::nullopt, "Tesseract ne démarre pas"};
  // A list such as "~eng" initialises without error yet loads nothing, and
  // recognising with no language at all crashes the whole process.
  if (t.initialiser(api.get(), nullptr, langues.c_str()) != 0 || !t.langue_chargee(api.get()))
    return {std::nullopt, "Tesseract ne peut pas charger « " + langues + " »"};
  // A screen holds scattered blocks of text, not the columns of a page; the
  // picture is already dark on light, so Tesseract need not try each line inverted.
  t.fixer_mode_page(api.get(), tesseract::PSM_SPARSE_TEXT);
  t.fixer_variable(api.get(), "tessedit_do_invert", "0");
  t.fixer_image(api.get(), image.octets.data(), image.largeur, image.hauteur, image.canaux,
                image.largeur * image.canaux);
  const std::unique_ptr<ETEXT_DESC, decltype(t.supprimer_moniteur)> moniteur(t.creer_moniteur(), t.supprimer_moniteur);
  if (!moniteur) return {std::nullopt, "Tesseract ne démarre pas"};
  t.fixer_echeance(moniteur.get(), static_cast<int>(delai.count()));
  if (t.lire(api.get(), moniteur.get()) != 0) return {std::nullopt, "reconnaissance interrompue", true};
  char* texte = t.texte_utf8(api.get());
  if (!texte) return {std::nullopt, "reconnaissance échouée"};
  std::string resultat(texte);
  t.liberer_texte(texte);
  return {std::move(resultat), "", false, t.installees(api.get())};
}

// The languages of the list that Tesseract does not have, in the list's order.
std::vector<std::string> absentes(std::string_view liste, const std::set<std::string>& installees) {
  std::vector<std::string> noms;
  while (!liste.empty()) {
    const std::size_t fin = std::min(liste.find('+'), liste.size());
    const std::string nom(liste.substr(0, fin));
    if (!nom.empty() && !installees.contains(nom) && std::find(noms.begin(), noms.end(), nom) == noms.end())
      noms.push_back(nom);
    liste.remove_prefix(std::min(fin + 1, liste.size()));
  }
  return noms;
}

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

bool langues_acceptables(std::string_view liste) {
  constexpr std::string_view script = "script/";
  for (;;) {
    const std::size_t fin = liste.find('+');
    std::string_view nom = liste.substr(0, fin);
    if (nom.starts_with(script)) nom.remove_prefix(script.size());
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

Resultat extraire_texte(const std::filesystem::path& chemin, const std::string& langues,
                        std::chrono::milliseconds delai) {
  if (!Tesseract::charger()) return Resultat{false, "", std::string(MESSAGE_INSTALLATION)};
  return extraire_texte(images::charger(chemin), langues, delai);
}

Resultat extraire_texte(const Image& originale, const std::string& langues, std::chrono::milliseconds delai) {
  const std::optional<Tesseract> tesseract = Tesseract::charger();
  if (!tesseract) return Resultat{false, "", std::string(MESSAGE_INSTALLATION)};
  const Image image = preparer(originale).gris;
  const std::string liste = langues.empty() ? std::string(LANGUES_DEFAUT) : langues;

  Essai essai = reconnaitre(*tesseract, image, liste, delai);
  if (!essai.texte && !essai.delai_depasse) {
    const std::string premiere_erreur = essai.erreur;
    essai = reconnaitre(*tesseract, image, LANGUE_PAR_DEFAUT, delai);
    if (!essai.texte && !essai.delai_depasse) return Resultat{true, "", "OCR impossible: " + premiere_erreur};
  }
  if (essai.delai_depasse) return Resultat{true, "", std::string(MESSAGE_DELAI)};
  const std::string manque = langues_acceptables(liste) ? avertissement(absentes(liste, essai.installees)) : "";
  return Resultat{true, rogner(*essai.texte), "", manque};
}

}  // namespace quillax::ocr
