#!/bin/bash
# bureau_sans_tete.sh gnome|kde LARGEUR HAUTEUR
# A real desktop, headless, for the tests: GNOME Shell or KWin with one virtual
# monitor, and the real xdg-desktop-portal with that desktop's backends only.
# Runs inside a private session bus (dbus-run-session with activation), as the
# session's user, with XDG_RUNTIME_DIR and HOME set. Writes the bus address on
# descriptor 3 once the portal answers (standard output is the desktop's, whose
# services print there), then lasts until its standard input closes.
set -u
BUREAU=$1 LARGEUR=$2 HAUTEUR=$3 ECHELLE=$4
R=$XDG_RUNTIME_DIR
PIDS=()
terminer() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap terminer EXIT
echec() { echo "bureau_sans_tete: $*" >&2; exit 1; }
# attendre SECONDES COMMANDE... : until the command succeeds.
attendre() {
  local fin=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < fin)) || return 1
    for p in "${PIDS[@]}"; do kill -0 "$p" 2>/dev/null || return 1; done
    sleep 0.05
  done
}
echelle_appliquee() {
  gdbus call --session -d org.gnome.Mutter.DisplayConfig -o /org/gnome/Mutter/DisplayConfig \
    -m org.gnome.Mutter.DisplayConfig.GetCurrentState | grep -q "\[(0, 0, $ECHELLE.0,"
}
nom_pris() {
  gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.NameHasOwner "$1" |
    grep -q true
}
# GNOME Shell and KWin want a system bus (logind, UPower...): one where nothing
# is activatable, so that every system service is answered "unknown" at once.
bus_systeme() {
  cat > "$R/systeme.conf" <<'EOF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>custom</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow user="*"/><allow own="*"/><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
  </policy>
</busconfig>
EOF
  dbus-daemon --config-file="$R/systeme.conf" --address="unix:path=$R/bus_systeme" --fork --print-pid=3 \
    3>"$R/bus_systeme.pid" || echec "le bus système ne démarre pas"
  PIDS+=("$(cat "$R/bus_systeme.pid")")
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$R/bus_systeme"
}

export XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-quillax
mkdir -p "$HOME/Pictures"   # the KDE portal saves there and fails without it
bus_systeme
case "$BUREAU" in
gnome)
  export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome
  PORTAILS="gnome gnome-shell gtk"
  # The virtual pointer starts in the top left corner, where the shell's hot corner would
  # open the overview over whatever the test shows.
  gsettings set org.gnome.desktop.interface enable-hot-corners false || echec "les réglages de GNOME sont inaccessibles"
  gnome-shell --headless --virtual-monitor "${LARGEUR}x${HAUTEUR}" --wayland --no-x11 \
    --wayland-display="$WAYLAND_DISPLAY" > "$R/bureau.log" 2>&1 &
  PIDS+=($!)
  # The screenshot service is the last the shell's scripts export.
  attendre 60 nom_pris org.gnome.Shell.Screenshot || echec "GNOME Shell ne démarre pas: $(tail -20 "$R/bureau.log")"
  if [ "$ECHELLE" != 1 ]; then
    # The virtual monitor starts at scale 1; the display settings' own call
    # changes it, for this session only (method 1).
    AFFICHAGE="-d org.gnome.Mutter.DisplayConfig -o /org/gnome/Mutter/DisplayConfig"
    ETAT=$(gdbus call --session $AFFICHAGE -m org.gnome.Mutter.DisplayConfig.GetCurrentState) ||
      echec "la configuration des écrans est illisible"
    SERIE=$(sed -n 's/^(uint32 \([0-9]*\),.*/\1/p' <<< "$ETAT")
    gdbus call --session $AFFICHAGE -m org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig "$SERIE" 1 \
      "[(0, 0, $ECHELLE.0, 0, true, [('Meta-0', '${LARGEUR}x${HAUTEUR}@60.000', @a{sv} {})])]" "@a{sv} {}" \
      > /dev/null || echec "l'échelle $ECHELLE est refusée"
    # Applied a moment later, once the monitors have changed.
    attendre 20 echelle_appliquee || echec "l'échelle $ECHELLE n'est pas appliquée"
  fi
  ;;
kde)
  export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
  PORTAILS="kde"
  # The installed kwin_wayland carries a file capability that a container's
  # bounding set may refuse (exec fails); a plain copy carries none.
  cp /usr/bin/kwin_wayland "$R/kwin_wayland" || echec "kwin_wayland n'est pas installé"
  # The KDE portal always builds its QML dialog, whose module comes with the
  # whole workspace; a small one of the same name serves it.
  MODULE="$R/qml/org/kde/plasma/workspace/dialogs"
  mkdir -p "$MODULE"
  printf '%s\n' 'module org.kde.plasma.workspace.dialogs' 'SystemDialog 1.0 SystemDialog.qml' > "$MODULE/qmldir"
  cat > "$MODULE/SystemDialog.qml" <<'EOF'
import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15 as QQC2
Window {
    id: racine
    property string iconName
    property string mainText
    property string subtitle
    property bool acceptable: true
    property int standardButtons: QQC2.DialogButtonBox.Ok | QQC2.DialogButtonBox.Cancel
    property list<QtObject> actions
    property alias dialogButtonBox: boutons
    default property alias content: corps.data
    signal accept()
    signal reject()
    function present() { racine.show(); racine.raise() }
    width: 520; height: 420
    ColumnLayout {
        anchors.fill: parent
        QQC2.Label { text: racine.mainText; visible: text.length > 0 }
        QQC2.Label { text: racine.subtitle; visible: text.length > 0 }
        Item { id: corps; Layout.fillWidth: true; Layout.fillHeight: true }
        RowLayout {
            Repeater { model: racine.actions; delegate: QQC2.Button { text: modelData.text; onClicked: modelData.trigger() } }
            QQC2.DialogButtonBox { id: boutons; standardButtons: racine.standardButtons; onAccepted: racine.accept(); onRejected: racine.reject() }
        }
    }
}
EOF
  export QML2_IMPORT_PATH="$R/qml" QT_QPA_PLATFORM=wayland
  # KWin takes the monitor's size in logical units.
  "$R/kwin_wayland" --virtual --width $((LARGEUR / ECHELLE)) --height $((HAUTEUR / ECHELLE)) --scale "$ECHELLE" \
    --socket "$WAYLAND_DISPLAY" --no-lockscreen \
    > "$R/bureau.log" 2>&1 &
  PIDS+=($!)
  attendre 60 nom_pris org.kde.KWin || echec "KWin ne démarre pas: $(tail -20 "$R/bureau.log")"
  attendre 20 test -S "$R/$WAYLAND_DISPLAY" || echec "KWin n'ouvre pas son affichage: $(tail -20 "$R/bureau.log")"
  ;;
*) echec "bureau inconnu: $BUREAU" ;;
esac

# The portal falls back to any installed backend for what the desktop's own
# lacks: it sees only this desktop's.
mkdir -p "$R/portails"
for p in $PORTAILS; do
  cp "/usr/share/xdg-desktop-portal/portals/$p.portal" "$R/portails/" || echec "portail $p absent"
done
export XDG_DESKTOP_PORTAL_DIR="$R/portails"
dbus-update-activation-environment WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP XDG_SESSION_TYPE PATH \
  HOME XDG_DESKTOP_PORTAL_DIR DBUS_SYSTEM_BUS_ADDRESS \
  ${QT_QPA_PLATFORM:+QT_QPA_PLATFORM KDE_FULL_SESSION KDE_SESSION_VERSION QML2_IMPORT_PATH} ||
  echec "l'environnement du bus ne se met pas à jour"
attendre 20 gdbus introspect --session -d org.freedesktop.portal.Desktop -o /org/freedesktop/portal/desktop ||
  echec "le portail ne démarre pas"
echo "$DBUS_SESSION_BUS_ADDRESS" >&3
exec 3>&-
cat > /dev/null
