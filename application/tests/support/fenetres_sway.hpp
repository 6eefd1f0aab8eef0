#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QString>
#include <optional>

#include "wayland/session_sway.hpp"

namespace quillax::test {

// A process's mapped window as sway sees it.
struct FenetreSway {
  QString sortie;
  QRect rect;
  bool pleinEcran = false;
  bool focus = false;
};

namespace detail {

inline QRect rectangleSway(const QJsonObject& rect) {
  return QRect(rect["x"].toInt(), rect["y"].toInt(), rect["width"].toInt(), rect["height"].toInt());
}

inline QJsonDocument interroger(const SessionSway& sway, const char* type) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(sway.executer({"swaymsg", "-r", "-t", type})));
}

inline std::optional<FenetreSway> chercher(const QJsonObject& noeud, const QString& sortie, qint64 pid) {
  const QString ici = noeud["type"].toString() == "output" ? noeud["name"].toString() : sortie;
  if (noeud["pid"].toInteger() == pid && noeud["visible"].toBool())
    return FenetreSway{ici, rectangleSway(noeud["rect"].toObject()), noeud["fullscreen_mode"].toInt() != 0,
                       noeud["focused"].toBool()};
  for (const char* enfants : {"nodes", "floating_nodes"})
    for (const QJsonValue enfant : noeud[enfants].toArray())
      if (auto trouvee = chercher(enfant.toObject(), ici, pid)) return trouvee;
  return std::nullopt;
}

}  // namespace detail

// The visible window of that process in sway's tree, if any.
inline std::optional<FenetreSway> fenetreSway(const SessionSway& sway, qint64 pid) {
  return detail::chercher(detail::interroger(sway, "get_tree").object(), QString(), pid);
}

// An output's logical rectangle as sway lays it out; empty for an unknown name.
inline QRect sortieSway(const SessionSway& sway, const QString& nom) {
  for (const QJsonValue s : detail::interroger(sway, "get_outputs").array())
    if (s["name"].toString() == nom) return detail::rectangleSway(s["rect"].toObject());
  return {};
}

}  // namespace quillax::test
