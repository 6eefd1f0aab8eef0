#!/usr/bin/python3
"""pilote_accessible.py PROGRAMME ETAPE...

Drives a desktop dialog through its accessibility tree (AT-SPI), as a
screen reader user does, each step once the tree shows the dialog ready for
it. PROGRAMME is the accessible application's name. Steps, in order:
  presser=TEXTE press the button whose name contains TEXTE
  focus=TEXTE   wait until the focused element's name contains TEXTE
  coche=TEXTE   wait until the check box whose name contains TEXTE is checked
  active=TEXTE  wait until a window of the application whose name contains
                TEXTE is shown and has the focus
  taille=LxH    wait until a window of the application has that size, in
                the desktop's logical units
Exits 0 once every step is done; 1 with the step that did not come about
within the time a session client is given.
"""
import sys
import time

import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi, GLib  # noqa: E402

ECHEANCE = time.monotonic() + 15
SONDE = 0.02


def application(nom):
    bureau = Atspi.get_desktop(0)
    for i in range(bureau.get_child_count()):
        app = bureau.get_child_at_index(i)
        if app is not None and app.get_name() == nom and app.get_child_count() > 0:
            return app
    return None


def trouver(objet, accepte):
    if objet is None:
        return None
    if accepte(objet):
        return objet
    for i in range(objet.get_child_count()):
        trouve = trouver(objet.get_child_at_index(i), accepte)
        if trouve is not None:
            return trouve
    return None


def bouton(texte):
    return lambda objet: objet.get_role() == Atspi.Role.PUSH_BUTTON and texte in (objet.get_name() or '')


def focalise(texte):
    return lambda objet: objet.get_state_set().contains(Atspi.StateType.FOCUSED) and texte in (objet.get_name() or '')


def etat(role, etat_voulu, texte):
    return lambda objet: (objet.get_role() == role and texte in (objet.get_name() or '')
                          and objet.get_state_set().contains(etat_voulu))


def fenetre_active(app, texte):
    if app is None:
        return None
    for i in range(app.get_child_count()):
        fenetre = app.get_child_at_index(i)
        if fenetre is None or texte not in (fenetre.get_name() or ''):
            continue
        etats = fenetre.get_state_set()
        if etats.contains(Atspi.StateType.SHOWING) and etats.contains(Atspi.StateType.ACTIVE):
            return fenetre
    return None


def fenetre_de_taille(app, largeur, hauteur):
    if app is None:
        return None
    for i in range(app.get_child_count()):
        fenetre = app.get_child_at_index(i)
        if fenetre is None:
            continue
        cadre = fenetre.get_extents(Atspi.CoordType.WINDOW)
        if (cadre.width, cadre.height) == (largeur, hauteur):
            return fenetre
    return None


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
    nom, etapes = sys.argv[1], sys.argv[2:]
    for etape in etapes:
        genre, _, texte = etape.partition('=')
        if genre == 'presser':
            attendre(etape, lambda: trouver(application(nom), bouton(texte))).get_action_iface().do_action(0)
        elif genre == 'focus':
            attendre(etape, lambda: trouver(application(nom), focalise(texte)))
        elif genre == 'coche':
            attendre(etape, lambda: trouver(application(nom),
                                            etat(Atspi.Role.CHECK_BOX, Atspi.StateType.CHECKED, texte)))
        elif genre == 'active':
            attendre(etape, lambda: fenetre_active(application(nom), texte))
        elif genre == 'taille':
            largeur, hauteur = (int(n) for n in texte.split('x'))
            attendre(etape, lambda: fenetre_de_taille(application(nom), largeur, hauteur))
        else:
            sys.exit('étape inconnue: %s' % etape)


if __name__ == '__main__':
    main()
