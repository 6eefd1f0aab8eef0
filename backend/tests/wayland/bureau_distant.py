#!/usr/bin/python3
"""bureau_distant.py ETAPE...

A user at GNOME Shell's keyboard and pointer, for the tests: a virtual keyboard
and pointer through Mutter's RemoteDesktop interface, the clipboard as the
desktop holds it, and the shell's own elements found through its
accessibility tree (AT-SPI). One remote session for all the steps, in order;
"fait: ETAPE" is printed once each is done. Steps:
  clavier         put the virtual keyboard in the seat, where Mutter adds it
                  with its first key (Shift, which does nothing by itself)
  focalise=NOM    wait until the shell's top bar names NOM as the application
                  that has the focus (the keys then go to its window)
  touches=K+K...  press the X keysyms (hexadecimal) together, then release
  apercu          open the shell's overview (as Super does, whatever its state)
  sans-apercu     close the shell's overview (headless GNOME starts in it), once
                  it has gone
  chercher=LETTRE type the letter in the shell's overview search, again while the
                  shell shows no search for it (its first keys may come while
                  the overview opens); one nothing matches
  survoler=TEXTE  point at the shell's shown element whose name contains TEXTE
                  (a notification's banner opens its buttons under the pointer)
  cliquer=TEXTE   click the shell's shown button whose name contains TEXTE
  glisser=X,Y,X2,Y2  once the shell shows its area selection's overlay, press
                  at X,Y, move to X2,Y2 and release there, in the desktop's
                  logical units
  tirer=X,Y,X2,Y2    the same drag at once, over whatever window is there
  presse-papiers=FICHIER  wait until a program puts a PNG picture on the
                  clipboard, then write it to FICHIER
  pret=FICHIER    create FICHIER: the steps before it are done
Exits 0 once every step is done; 1 with the step that did not come about
within the time a session client is given.
"""
import os
import sys
import time

import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi, Gio, GLib  # noqa: E402

# Each step's own time.
DELAI = 15
ECHEANCE = time.monotonic() + DELAI
SONDE = 0.02
MUTTER = 'org.gnome.Mutter.RemoteDesktop'
SESSION = MUTTER + '.Session'
BOUTON_GAUCHE = 0x110  # BTN_LEFT
PNG = 'image/png'


class Distant:
    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        self.chemin = self.appeler('/org/gnome/Mutter/RemoteDesktop', MUTTER, 'CreateSession',
                                   reponse='(o)')[0]
        self.appeler(self.chemin, SESSION, 'EnableClipboard', GLib.Variant('(a{sv})', ({},)))
        self.appeler(self.chemin, SESSION, 'Start')
        # The pointer from a known place: pushed into the top left corner.
        self.pointeur = (0.0, 0.0)
        self.deplacer(-100000.0, -100000.0)
        self.pointeur = (0.0, 0.0)

    def appeler(self, chemin, interface, methode, parametres=None, reponse=None):
        resultat = self.bus.call_sync(MUTTER, chemin, interface, methode, parametres,
                                      GLib.VariantType(reponse) if reponse else None,
                                      Gio.DBusCallFlags.NONE, 5000, None)
        return resultat.unpack() if resultat is not None else None

    def deplacer(self, dx, dy):
        self.appeler(self.chemin, SESSION, 'NotifyPointerMotionRelative', GLib.Variant('(dd)', (dx, dy)))

    def pointer(self, x, y):
        self.deplacer(x - self.pointeur[0], y - self.pointeur[1])
        self.pointeur = (x, y)

    def touches(self, texte):
        touches = [int(t, 16) for t in texte.split('+')]
        for enfoncee, ordre in ((True, touches), (False, list(reversed(touches)))):
            for touche in ordre:
                self.appeler(self.chemin, SESSION, 'NotifyKeyboardKeysym', GLib.Variant('(ub)', (touche, enfoncee)))

    def apercu(self, ouvert=True):
        self.bus.call_sync('org.gnome.Shell', '/org/gnome/Shell', 'org.freedesktop.DBus.Properties', 'Set',
                           GLib.Variant('(ssv)', ('org.gnome.Shell', 'OverviewActive', GLib.Variant('b', ouvert))),
                           None, Gio.DBusCallFlags.NONE, 5000, None)

    def sans_apercu(self):
        self.apercu(False)

        def ferme():
            etat = self.bus.call_sync('org.gnome.Shell', '/org/gnome/Shell', 'org.freedesktop.DBus.Properties',
                                      'Get', GLib.Variant('(ss)', ('org.gnome.Shell', 'OverviewActive')),
                                      GLib.VariantType('(v)'), Gio.DBusCallFlags.NONE, 5000, None)
            # Shown until its closing animation ends.
            return True if not etat.unpack()[0] else None
        attendre('sans-apercu', ferme)

    def chercher(self, lettre):
        def cherchee():
            self.touches('%x' % ord(lettre))
            fin = time.monotonic() + 1
            while time.monotonic() < fin:
                if montre('No results', None) is not None:
                    return True
                time.sleep(SONDE)
            return None
        attendre('chercher=' + lettre, cherchee)

    def survoler(self, texte):
        self.pointer(*centre(attendre('survoler=' + texte, lambda: montre(texte, None))))

    def cliquer(self, texte):
        self.pointer(*centre(attendre('cliquer=' + texte, lambda: montre(texte, Atspi.Role.PUSH_BUTTON))))
        self.bouton(True)
        self.bouton(False)

    def bouton(self, enfonce):
        self.appeler(self.chemin, SESSION, 'NotifyPointerButton', GLib.Variant('(ib)', (BOUTON_GAUCHE, enfonce)))

    def glisser(self, texte):
        attendre('glisser=' + texte, superpose)
        self.tirer(texte)

    def tirer(self, texte):
        x, y, x2, y2 = (float(n) for n in texte.split(','))
        self.pointer(x, y)
        self.bouton(True)
        self.pointer(x2, y2)
        self.bouton(False)

    def presse_papiers(self, fichier):
        octets = attendre('presse-papiers', self.lire_png)
        with open(fichier, 'wb') as sortie:
            sortie.write(octets)

    def lire_png(self):
        """The clipboard's PNG picture, or None while it holds none."""
        resultat, descripteurs = self.bus.call_with_unix_fd_list_sync(
            MUTTER, self.chemin, SESSION, 'SelectionRead', GLib.Variant('(s)', (PNG,)), GLib.VariantType('(h)'),
            Gio.DBusCallFlags.NONE, 5000, None, None)
        descripteur = descripteurs.get(resultat.unpack()[0])
        # Handed over without blocking: read to the writer's end.
        os.set_blocking(descripteur, True)
        with os.fdopen(descripteur, 'rb') as lecture:
            octets = lecture.read()
        return octets if octets.startswith(b'\x89PNG') else None

    def fermer(self):
        self.appeler(self.chemin, SESSION, 'Stop')


def application(nom):
    bureau = Atspi.get_desktop(0)
    for i in range(bureau.get_child_count()):
        app = bureau.get_child_at_index(i)
        if app is not None and app.get_name() == nom:
            return app
    return None


def montre(texte, role):
    """The shell's first shown element whose name contains texte (of that role)."""
    return trouver(application('gnome-shell'), texte, role)


def superpose():
    """The shell's overlay over the whole desktop that has taken the input (an area
    selection's), or None."""
    shell = application('gnome-shell')
    if shell is None or shell.get_child_count() == 0:
        return None
    scene = shell.get_child_at_index(0).get_extents(Atspi.CoordType.SCREEN)

    def couvre(objet):
        cadre = objet.get_extents(Atspi.CoordType.SCREEN)
        etats = objet.get_state_set()
        return (objet.get_role() == Atspi.Role.PANEL and etats.contains(Atspi.StateType.FOCUSED)
                and etats.contains(Atspi.StateType.SHOWING)
                and (cadre.x, cadre.y, cadre.width, cadre.height) == (scene.x, scene.y, scene.width, scene.height))
    return chercher(shell, couvre)


def chercher(objet, accepte):
    if objet is None:
        return None
    if accepte(objet):
        return objet
    for i in range(objet.get_child_count()):
        trouve = chercher(objet.get_child_at_index(i), accepte)
        if trouve is not None:
            return trouve
    return None


def trouver(objet, texte, role):
    return chercher(objet, lambda o: (texte in (o.get_name() or '') and (role is None or o.get_role() == role)
                                      and o.get_state_set().contains(Atspi.StateType.SHOWING)))


def centre(element):
    cadre = element.get_extents(Atspi.CoordType.SCREEN)
    return (cadre.x + cadre.width / 2, cadre.y + cadre.height / 2)


def attendre(etape, condition):
    while True:
        try:
            trouve = condition()
            if trouve is not None:
                return trouve
        except GLib.Error:
            pass  # the tree changed under the walk: look again
        if time.monotonic() >= ECHEANCE:
            sys.exit('étape non atteinte: %s' % etape)
        time.sleep(SONDE)


def main():
    global ECHEANCE
    distant = Distant()
    for etape in sys.argv[1:]:
        ECHEANCE = time.monotonic() + DELAI
        genre, _, texte = etape.partition('=')
        if genre == 'clavier':
            distant.touches('ffe1')
        elif genre == 'focalise':
            attendre(etape, lambda: montre(texte, Atspi.Role.MENU))
        elif genre == 'touches':
            distant.touches(texte)
        elif genre == 'apercu':
            distant.apercu()
        elif genre == 'sans-apercu':
            distant.sans_apercu()
        elif genre == 'chercher':
            distant.chercher(texte)
        elif genre == 'survoler':
            distant.survoler(texte)
        elif genre == 'cliquer':
            distant.cliquer(texte)
        elif genre == 'glisser':
            distant.glisser(texte)
        elif genre == 'tirer':
            distant.tirer(texte)
        elif genre == 'presse-papiers':
            distant.presse_papiers(texte)
        elif genre == 'pret':
            open(texte, 'w').close()
        else:
            sys.exit('étape inconnue: %s' % etape)
        print('fait: %s' % etape, flush=True)
    distant.fermer()


if __name__ == '__main__':
    main()
