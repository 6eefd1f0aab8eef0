/*
 * Scrolls down over the middle of a zone by faking pointer input on an X connection of its own,
 * then puts the pointer back. The order matters: the old position is read before the move, and the
 * move precedes the clicks because X sends them to the window under the pointer.
 */
#include "plateformes/x11/molette_x11.hpp"

#include <X11/extensions/XTest.h>

#include "plateformes/x11/x11_connexion.hpp"

namespace quillax::capture {

namespace {

constexpr unsigned BOUTON_MOLETTE_BAS = 5;

}  // namespace

void tourner_molette_x11(const Zone& zone, int crans) {
  ConnexionX11 connexion;
  Display* affichage = connexion.get();
  int evenement = 0;
  int erreur = 0;
  int majeure = 0;
  int mineure = 0;
  if (!XTestQueryExtension(affichage, &evenement, &erreur, &majeure, &mineure))
    throw ErreurSaisisseur("Le serveur X n'offre pas XTest.");
  const Window racine = DefaultRootWindow(affichage);
  Window racine_lue = 0;
  Window enfant = 0;
  int x = 0;
  int y = 0;
  int x_fenetre = 0;
  int y_fenetre = 0;
  unsigned masque = 0;
  // False when the pointer is on another screen; it is then not put back.
  const bool pointeur_lu =
      XQueryPointer(affichage, racine, &racine_lue, &enfant, &x, &y, &x_fenetre, &y_fenetre, &masque);
  const int ecran = DefaultScreen(affichage);
  XTestFakeMotionEvent(affichage, ecran, zone.gauche + zone.largeur / 2, zone.haut + zone.hauteur / 2, CurrentTime);
  for (int i = 0; i < crans; ++i) {
    // A press and its release make one notch.
    XTestFakeButtonEvent(affichage, BOUTON_MOLETTE_BAS, True, CurrentTime);
    XTestFakeButtonEvent(affichage, BOUTON_MOLETTE_BAS, False, CurrentTime);
  }
  if (pointeur_lu) XTestFakeMotionEvent(affichage, ecran, x, y, CurrentTime);
  connexion.verifier("XTest");
}

}  // namespace quillax::capture
