#include "plateforme/placement_sway.hpp"

#include <QProcess>

#include "noyau/journal.hpp"

namespace quillax {

namespace {

constexpr int DELAI_SWAYMSG_MS = 2000;

}  // namespace

QString reglePlacementSway(const QString& titre, QPoint position) {
  // The title as a whole, the expression's special characters taken literally, double quotes
  // escaped for sway's own parsing.
  QString motif;
  for (const QChar c : titre) {
    if (QStringLiteral("\\^$.|?*+()[]{}\"").contains(c)) motif += QLatin1Char('\\');
    motif += c;
  }
  // The rule's commands quoted: unquoted, sway would run the second one at once.
  return QStringLiteral("for_window [title=\"^%1$\"] \"floating enable, move absolute position %2 %3\"")
      .arg(motif)
      .arg(position.x())
      .arg(position.y());
}

bool placerParSway(const QString& titre, QPoint position) {
  if (qEnvironmentVariableIsEmpty("SWAYSOCK")) return false;
  QProcess swaymsg;
  swaymsg.start(QStringLiteral("swaymsg"), {reglePlacementSway(titre, position)});
  const bool fini = swaymsg.waitForFinished(DELAI_SWAYMSG_MS);
  if (fini && swaymsg.exitStatus() == QProcess::NormalExit && swaymsg.exitCode() == 0) return true;
  journal(QStringLiteral("placement par sway impossible: %1")
              .arg(fini ? QString::fromUtf8(swaymsg.readAllStandardError()).trimmed() : swaymsg.errorString()));
  return false;
}

}  // namespace quillax
