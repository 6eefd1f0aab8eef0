/*
 * Turns the desktop kind into the texts that name shortcuts and commands on screen. On macOS,
 * Windows and X11 the global keys are fixed, a modifier prefix plus a digit; under Wayland they
 * are read from what the portal binding last published in declencheursBureau, with command lines
 * as the fallback. The texts are therefore a snapshot: a screen has to ask again after that object
 * emits its change signal.
 */
#include "plateforme/raccourcis_affiches.hpp"

#include <QGuiApplication>

#include "plateforme/raccourcis_portail.hpp"

namespace quillax {

Bureau bureauCourant() {
#if defined(Q_OS_MACOS)
  return Bureau::MacOS;
#elif defined(Q_OS_WIN)
  return Bureau::Windows;
#else
  // Platform names such as "wayland" and "wayland-egl" both match the prefix; whatever else runs
  // here counts as X11.
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ? Bureau::Wayland
                                                                               : Bureau::X11;
#endif
}

namespace {

// The values fill the structure in its declaration order, where the area precedes the full screen:
// hence 2 before 1. The digits have to agree with those nomRaccourciPortail knows.
RaccourcisAffiches avecModificateurs(const QString& modificateurs) {
  return {
      modificateurs + QStringLiteral("+2"),
      modificateurs + QStringLiteral("+1"),
      modificateurs + QStringLiteral("+3"),
      modificateurs + QStringLiteral("+4"),
      modificateurs + QStringLiteral("+5"),
      QStringLiteral("ou avec les raccourcis globaux ") + modificateurs +
          QStringLiteral("+1, 2 et 3.\nEn multi-écrans, les raccourcis capturent l'écran où se "
                         "trouve la souris."),
  };
}

}  // namespace

RaccourcisAffiches raccourcisAffiches(Bureau bureau) {
  switch (bureau) {
    case Bureau::MacOS:
      return avecModificateurs(QStringLiteral("Option+Cmd"));
    case Bureau::Windows:
      return avecModificateurs(QStringLiteral("Alt+Win"));
    case Bureau::X11:
      return avecModificateurs(QStringLiteral("Alt+Super"));
    case Bureau::Wayland:
      break;
  }
  // Empty until the portal's list has been published, and again once the session is closed; the
  // command lines below then serve.
  if (const auto& declencheurs = declencheursBureau().declencheurs()) {
    // A name absent from the list and a name left without keys both come out as an empty string.
    const auto touches = [&](const char* nom) {
      const auto trouve = declencheurs->find(QString::fromLatin1(nom));
      return trouve == declencheurs->end() ? QString() : trouve->second;
    };
    RaccourcisAffiches lies;
    lies.zone = touches("capture-zone");
    lies.plein = touches("capture-ecran");
    lies.fenetre = touches("capture-fenetre");
    lies.texte = touches("texte-zone");
    lies.defilement = touches("capture-defilement");
    // The sentence names these three, so one of them without keys sends all the texts to the
    // command lines. The text and scrolling keys may still be empty in what is returned.
    if (!lies.zone.isEmpty() && !lies.plein.isEmpty() && !lies.fenetre.isEmpty()) {
      lies.phraseGalerie = QStringLiteral("ou avec les raccourcis globaux ") + lies.plein + QStringLiteral(", ") +
                           lies.zone + QStringLiteral(" et ") + lies.fenetre +
                           QStringLiteral(",\nque votre bureau a liés (ses réglages du clavier les changent).");
      return lies;
    }
  }
  return {
      QStringLiteral("quillax zone"),
      QStringLiteral("quillax plein"),
      QStringLiteral("quillax fenetre"),
      QStringLiteral("quillax texte"),
      QStringLiteral("quillax defilement"),
      QStringLiteral("ou liez « quillax zone », « quillax plein » et « quillax fenetre » à des "
                     "touches\ndans les réglages du clavier de votre bureau."),
  };
}

QString nomCommande(Bureau bureau) { return bureau == Bureau::MacOS ? QStringLiteral("Cmd") : QStringLiteral("Ctrl"); }

QString raccourciCommande(Bureau bureau, const QString& touche, bool majuscule) {
  if (bureau == Bureau::MacOS) return (majuscule ? QStringLiteral("Maj+Cmd+") : QStringLiteral("Cmd+")) + touche;
  return (majuscule ? QStringLiteral("Ctrl+Maj+") : QStringLiteral("Ctrl+")) + touche;
}

bool retablirParCtrlY(Bureau bureau) { return bureau != Bureau::MacOS; }

QString commandeInstallationTesseract(Bureau bureau) {
  switch (bureau) {
    case Bureau::MacOS:
      return QStringLiteral("brew install tesseract tesseract-lang");
    case Bureau::Windows:
      return QStringLiteral("winget install UB-Mannheim.TesseractOCR");
    case Bureau::X11:
    case Bureau::Wayland:
      break;
  }
  // Shared by X11 and Wayland, since the command depends on the system and not on the display
  // protocol.
  return QStringLiteral("sudo apt install tesseract-ocr tesseract-ocr-fra");
}

}  // namespace quillax
