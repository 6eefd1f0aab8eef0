#pragma once

#include <QPoint>
#include <QString>

namespace quillax {

// Under Wayland no program may place its own window. Under sway its IPC can: a rule for the
// window with this exact title makes it float at `position` (the layout's logical pixels)
// when it appears. False, after a line in the log, outside sway or when swaymsg fails.
bool placerParSway(const QString& titre, QPoint position);

// The rule's command for swaymsg.
QString reglePlacementSway(const QString& titre, QPoint position);

}  // namespace quillax
