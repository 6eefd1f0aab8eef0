#include "plateformes/mac/natif.hpp"

#import <AppKit/AppKit.h>
#include <CoreGraphics/CoreGraphics.h>
#include <stdlib.h>
#include <unistd.h>

namespace quillax::capture {

namespace {

static_assert(LISTE_SUR_ECRAN == kCGWindowListOptionOnScreenOnly);
static_assert(LISTE_SANS_BUREAU == kCGWindowListExcludeDesktopElements);

const void* valeur(CFDictionaryRef dictionnaire, CFStringRef cle, CFTypeID type) {
  const void* trouvee = CFDictionaryGetValue(dictionnaire, cle);
  return trouvee && CFGetTypeID(trouvee) == type ? trouvee : nullptr;
}

std::optional<std::string> texte(CFDictionaryRef dictionnaire, CFStringRef cle) {
  const void* chaine = valeur(dictionnaire, cle, CFStringGetTypeID());
  if (!chaine) return std::nullopt;
  const char* utf8 = [(__bridge NSString*)chaine UTF8String];
  if (!utf8) return std::nullopt;
  return std::string(utf8);
}

std::optional<double> reel(CFDictionaryRef dictionnaire, CFStringRef cle) {
  const void* nombre = valeur(dictionnaire, cle, CFNumberGetTypeID());
  double lu = 0;
  if (!nombre || !CFNumberGetValue(static_cast<CFNumberRef>(nombre), kCFNumberDoubleType, &lu)) return std::nullopt;
  return lu;
}

std::optional<std::int64_t> entier(CFDictionaryRef dictionnaire, CFStringRef cle) {
  const void* nombre = valeur(dictionnaire, cle, CFNumberGetTypeID());
  std::int64_t lu = 0;
  if (!nombre || !CFNumberGetValue(static_cast<CFNumberRef>(nombre), kCFNumberSInt64Type, &lu)) return std::nullopt;
  return lu;
}

EntreeFenetreMac entree(CFDictionaryRef fenetre) {
  EntreeFenetreMac e;
  e.couche = entier(fenetre, kCGWindowLayer);
  if (const void* bornes = valeur(fenetre, kCGWindowBounds, CFDictionaryGetTypeID())) {
    const auto b = static_cast<CFDictionaryRef>(bornes);
    e.x = reel(b, CFSTR("X"));
    e.y = reel(b, CFSTR("Y"));
    e.largeur = reel(b, CFSTR("Width"));
    e.hauteur = reel(b, CFSTR("Height"));
  }
  e.proprietaire = texte(fenetre, kCGWindowOwnerName);
  e.nom = texte(fenetre, kCGWindowName);
  e.numero = entier(fenetre, kCGWindowNumber);
  return e;
}

class SystemeMacNatif final : public SystemeMac {
 public:
  // Without a window-server session (a login over SSH, a daemon) there is nothing to ask.
  bool pont_disponible() override {
    const CFDictionaryRef session = CGSessionCopyCurrentDictionary();
    if (!session) return false;
    CFRelease(session);
    return true;
  }

  std::optional<PointMac> position_evenement() override {
    const CGEventRef evenement = CGEventCreate(nullptr);
    if (!evenement) return std::nullopt;
    const CGPoint position = CGEventGetLocation(evenement);
    CFRelease(evenement);
    return PointMac{position.x, position.y};
  }

  std::optional<bool> acces_ecran() override {
    if (@available(macOS 10.15, *)) return static_cast<bool>(CGPreflightScreenCaptureAccess());
    return std::nullopt;
  }

  std::optional<bool> demander_acces_ecran() override {
    if (@available(macOS 10.15, *)) return static_cast<bool>(CGRequestScreenCaptureAccess());
    return std::nullopt;
  }

  std::optional<std::vector<EntreeFenetreMac>> copier_fenetres(std::uint32_t options) override {
    const CFArrayRef liste = CGWindowListCopyWindowInfo(options, kCGNullWindowID);
    if (!liste) return std::nullopt;
    std::vector<EntreeFenetreMac> entrees;
    for (CFIndex i = 0; i < CFArrayGetCount(liste); ++i) {
      const void* fenetre = CFArrayGetValueAtIndex(liste, i);
      if (fenetre && CFGetTypeID(fenetre) == CFDictionaryGetTypeID())
        entrees.push_back(entree(static_cast<CFDictionaryRef>(fenetre)));
    }
    CFRelease(liste);
    return entrees;
  }

  std::optional<std::vector<CadreEcranMac>> ecrans() override {
    std::optional<std::vector<CadreEcranMac>> cadres;
    @autoreleasepool {
      NSArray<NSScreen*>* liste = [NSScreen screens];
      if (liste) {
        cadres.emplace();
        for (NSScreen* ecran in liste) {
          const NSRect cadre = ecran.frame;
          CadreEcranMac c{cadre.origin.x, cadre.origin.y, cadre.size.width, cadre.size.height, std::nullopt};
          if (@available(macOS 10.15, *)) {
            const char* nom = ecran.localizedName.UTF8String;
            if (nom) c.nom = std::string(nom);
          }
          cadres->push_back(std::move(c));
        }
      }
    }
    return cadres;
  }

  std::filesystem::path creer_fichier_temporaire(std::string_view suffixe) override {
    std::string modele = (std::filesystem::temp_directory_path() / "quillax-fenetre-XXXXXX").string();
    modele += suffixe;
    const int fd = mkstemps(modele.data(), static_cast<int>(suffixe.size()));
    if (fd < 0) throw ErreurExecution("fichier temporaire impossible");
    close(fd);
    return modele;
  }

  ResultatExecution executer(const std::vector<std::string>& arguments, std::chrono::milliseconds limite) override {
    return quillax::executer(arguments, limite);
  }
};

}  // namespace

SystemeMac& systeme_mac() {
  static SystemeMacNatif systeme;
  return systeme;
}

}  // namespace quillax::capture
