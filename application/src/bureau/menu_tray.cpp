#include "bureau/menu_tray.hpp"

namespace quillax {

namespace {

ElementMenu item(const QString& libelle, const QString& cle) { return {libelle, cle, {}, false}; }
ElementMenu separateur() { return {{}, {}, {}, true}; }

ElementMenu capturerEcran(const std::vector<Ecran>& reels) {
  const QString libelle = QStringLiteral("Capturer l'écran");
  if (reels.size() < 2) return item(libelle, QStringLiteral("plein:souris"));
  ElementMenu sousMenu{libelle, {}, {}, false};
  sousMenu.sousMenu.push_back(item(QStringLiteral("Écran sous la souris"), QStringLiteral("plein:souris")));
  sousMenu.sousMenu.push_back(separateur());
  for (const Ecran& ecran : reels)
    sousMenu.sousMenu.push_back(item(ecran.nomCourt(), QStringLiteral("plein:%1").arg(ecran.id)));
  sousMenu.sousMenu.push_back(item(QStringLiteral("Tous les écrans"), QStringLiteral("plein:0")));
  return sousMenu;
}

}  // namespace

std::vector<ElementMenu> elementsMenuTray(const std::vector<Ecran>& reels) {
  return {
      item(QStringLiteral("Capturer une zone"), QStringLiteral("zone")),
      capturerEcran(reels),
      item(QStringLiteral("Capturer une fenêtre"), QStringLiteral("fenetre")),
      item(QStringLiteral("Copier le texte d'une zone"), QStringLiteral("texte")),
      item(QStringLiteral("Capturer avec défilement"), QStringLiteral("defilement")),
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
