#!/usr/bin/python3
"""pilote_accessible.py PROGRAMME ETAPE...

Drives a desktop dialog as a user would, with a virtual keyboard through
Mutter's RemoteDesktop interface, each key pressed once the dialog shows
it is ready for it in its accessibility tree (AT-SPI). PROGRAMME is the
accessible application's name. Steps, in order:
  activer       the dialog's window has the keyboard (Escape first closes
                the overview GNOME opens over it at the session's start)
  focus=TEXTE   wait until the focused element's name contains TEXTE
  KEYSYM        press and release a key (X keysym in hexadecimal);
                S-KEYSYM with Shift held
Exits 0 once every step is done; 1 with the step that did not come about
within the time a session client is given.
"""
import sys
import time

import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi, Gio, GLib  # noqa: E402

MUTTER = 'org.gnome.Mutter.RemoteDesktop'
MAJ = 0xffe1
ECHAP = 0xff1b
ECHEANCE = time.monotonic() + 15
SONDE = 0.02


def application(nom):
    bureau = Atspi.get_desktop(0)
    for i in range(bureau.get_child_count()):
        app = bureau.get_child_at_index(i)
        if app is not None and app.get_name() == nom and app.get_child_count() > 0:
            return app
    return None


def cadre_actif(app):
    if app is None:
        return False
    for i in range(app.get_child_count()):
        cadre = app.get_child_at_index(i)
        if cadre is not None and cadre.get_state_set().contains(Atspi.StateType.ACTIVE):
            return True
    return False


def nom_focalise(objet):
    if objet is None:
        return None
    if objet.get_state_set().contains(Atspi.StateType.FOCUSED):
        return objet.get_name()
    for i in range(objet.get_child_count()):
        enfant = objet.get_child_at_index(i)
        if enfant is not None:
            trouve = nom_focalise(enfant)
            if trouve is not None:
                return trouve
    return None


def attendre(etape, condition):
    while True:
        try:
            if condition():
                return
        except GLib.Error:
            pass  # the tree changed under the walk: look again
        if time.monotonic() >= ECHEANCE:
            sys.exit('étape non atteinte: %s' % etape)
        time.sleep(SONDE)


def main():
    nom, etapes = sys.argv[1], sys.argv[2:]
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    session = bus.call_sync(MUTTER, '/org/gnome/Mutter/RemoteDesktop', MUTTER, 'CreateSession', None,
                            GLib.VariantType('(o)'), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    bus.call_sync(MUTTER, session, MUTTER + '.Session', 'Start', None, None, Gio.DBusCallFlags.NONE, 5000, None)

    def touche(code, enfoncee):
        bus.call_sync(MUTTER, session, MUTTER + '.Session', 'NotifyKeyboardKeysym', GLib.Variant('(ub)', (code, enfoncee)),
                      None, Gio.DBusCallFlags.NONE, 5000, None)

    def frapper(code, maj=False):
        if maj:
            touche(MAJ, True)
        touche(code, True)
        touche(code, False)
        if maj:
            touche(MAJ, False)

    attendre('dialogue de ' + nom, lambda: application(nom) is not None)
    for etape in etapes:
        if etape == 'activer':
            app = application(nom)
            if app is None or not cadre_actif(app):
                frapper(ECHAP)
            attendre(etape, lambda: cadre_actif(application(nom)))
        elif etape.startswith('focus='):
            texte = etape[len('focus='):]
            attendre(etape, lambda: texte in (nom_focalise(application(nom)) or ''))
        elif etape.startswith('S-'):
            frapper(int(etape[2:], 16), maj=True)
        else:
            frapper(int(etape, 16))
    bus.call_sync(MUTTER, session, MUTTER + '.Session', 'Stop', None, None, Gio.DBusCallFlags.NONE, 5000, None)


if __name__ == '__main__':
    main()
