#pragma once

#include <sys/types.h>

#include <QRect>
#include <QString>
#include <QTest>

#include "capture/bureau_x11.hpp"
#include "support/bureau_x11.hpp"
#include "support/xvfb.hpp"

namespace quillax::test {

// A tray host on the test's X server: trayer in the top right corner, sized to its icons.
inline pid_t lancerTrayer() {
  return xvfbCourant().lancer({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                               "32", "--SetDockType", "true"});
}

// Where trayer shows its icons (its one visible window once it holds an icon), or an empty
// rectangle.
inline QRect zoneTrayer() {
  const std::string fenetres = outil({"bash", "-c", "xdotool search --onlyvisible --class trayer || true"});
  QRect zone;
  for (const QString& id : QString::fromStdString(fenetres).split('\n', Qt::SkipEmptyParts)) {
    const QString geometrie = QString::fromStdString(
        outil({"bash", "-c", "xdotool getwindowgeometry --shell " + id.toStdString() + " 2>/dev/null || true"}));
    int valeurs[4] = {};
    const char* noms[] = {"X=", "Y=", "WIDTH=", "HEIGHT="};
    for (const QString& ligne : geometrie.split('\n'))
      for (int i = 0; i < 4; ++i)
        if (ligne.startsWith(QLatin1String(noms[i]))) valeurs[i] = ligne.mid(int(qstrlen(noms[i]))).toInt();
    const QRect vue(valeurs[0], valeurs[1], valeurs[2], valeurs[3]);
    if (vue.width() > 16 && vue.height() > 16) zone = vue;
  }
  return zone;
}

}  // namespace quillax::test
