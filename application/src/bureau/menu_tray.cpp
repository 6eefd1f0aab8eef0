/*
 * Describes the tray menu as plain data, without creating a widget: IconeTray turns the list into
 * a QMenu, in the same order. The keys given to the items are the ones lireCle understands, so the
 * two must change together.
 */
#include "bureau/menu_tray.hpp"

namespace quillax {

namespace {

ElementMenu item(const QString& libelle, const QString& cle) { return {libelle, cle, {}, false, true, {}}; }
ElementMenu separateur() { return {{}, {}, {}, true, true, {}}; }

// Disabled where the desktop cannot do it, saying so in its text too: not every tray shows tooltips.
ElementMenu defilement(const QString& refuse) {
  // An empty reason means the capture is available. Otherwise the item keeps its key but is
  // inactive, and the reason becomes its tooltip.
  if (refuse.isEmpty()) return item(QStringLiteral("Capturer avec défilement"), QStringLiteral("defilement"));
  return {QStringLiteral("Capturer avec défilement (indisponible sur ce bureau)"), QStringLiteral("defilement"), {},
          false, false, refuse};
}

ElementMenu capturerEcran(const std::vector<Ecran>& reels) {
  const QString libelle = QStringLiteral("Capturer l'écran");
  // With one display, or none known, there is nothing to choose: a single item captures the
  // display under the pointer, since lireCle reads "plein:souris" as -1.
  if (reels.size() < 2) return item(libelle, QStringLiteral("plein:souris"));
  ElementMenu sousMenu{libelle, {}, {}, false, true, {}};
  sousMenu.sousMenu.push_back(item(QStringLiteral("Écran sous la souris"), QStringLiteral("plein:souris")));
  sousMenu.sousMenu.push_back(separateur());
  // The key carries the engine's id, not the position in the list: a display with id 2 gives
  // "plein:2". The id 0 is kept for the "all displays" item below.
  for (const Ecran& ecran : reels)
    sousMenu.sousMenu.push_back(item(ecran.nomCourt(), QStringLiteral("plein:%1").arg(ecran.id)));
  sousMenu.sousMenu.push_back(item(QStringLiteral("Tous les écrans"), QStringLiteral("plein:0")));
  return sousMenu;
}

}  // namespace

std::vector<ElementMenu> elementsMenuTray(const std::vector<Ecran>& reels, const QString& defilementRefuse) {
  return {
      item(QStringLiteral("Capturer une zone"), QStringLiteral("zone")),
      capturerEcran(reels),
      item(QStringLiteral("Capturer une fenêtre"), QStringLiteral("fenetre")),
      item(QStringLiteral("Copier le texte d'une zone"), QStringLiteral("texte")),
      defilement(defilementRefuse),
      separateur(),
      item(QStringLiteral("Copier la dernière capture"), QStringLiteral("copier")),
      separateur(),
      item(QStringLiteral("Ouvrir Quillax"), QStringLiteral("ouvrir")),
      item(QStringLiteral("Réglages…"), QStringLiteral("reglages")),
      separateur(),
      item(QStringLiteral("Quitter Quillax"), QStringLiteral("quitter")),
  };
}

}  // namespace quillax
