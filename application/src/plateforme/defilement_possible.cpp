/*
 * Decides which kinds of scrolling capture a desktop gets, as a pure function of the desktop kind
 * and its XDG names; the overload without arguments feeds it this process's values. Where nothing
 * is offered, the reason is filled in French for the user.
 */
#include "plateforme/defilement_possible.hpp"

#include <QStringList>

namespace quillax {

DefilementPossible defilementPossible(Bureau bureau, const QString& bureauXdg) {
  switch (bureau) {
    case Bureau::X11:
      return {true, true, {}};
    case Bureau::Wayland: {
      // "ubuntu:GNOME" gives "ubuntu" and "GNOME", and the second matches whatever its case. An
      // empty variable gives no names, so manual scrolling stays offered.
      const QStringList noms = bureauXdg.split(QLatin1Char(':'), Qt::SkipEmptyParts);
      for (const char* portail : {"GNOME", "KDE"})
        if (noms.contains(QLatin1String(portail), Qt::CaseInsensitive))
          return {false, false,
                  QStringLiteral("%1 sous Wayland fait passer chaque prise d'écran par son portail: la capture "
                                 "avec défilement n'y est pas proposée. Faites plusieurs captures de zone, ou "
                                 "ouvrez une session X11.")
                      .arg(QLatin1String(portail))};
      return {false, true, {}};
    }
    case Bureau::MacOS:
    case Bureau::Windows:
      break;
  }
  return {false, false,
          QStringLiteral("La capture avec défilement n'est proposée que sous Linux pour l'instant. Faites plusieurs "
                         "captures de zone.")};
}

DefilementPossible defilementPossible() {
  return defilementPossible(bureauCourant(), qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

}  // namespace quillax
