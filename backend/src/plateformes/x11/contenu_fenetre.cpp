#include "plateformes/x11/contenu_fenetre.hpp"

#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include "plateformes/x11/x11_image.hpp"

namespace quillax::capture {

namespace {

using Horloge = std::chrono::steady_clock;

bool extensions_presentes(Display* affichage, int& evenement_dommage) {
  const auto verrou = verrou_extensions();
  int evenement = 0;
  int erreur = 0;
  int majeure = 0;
  int mineure = 2;
  if (!XCompositeQueryExtension(affichage, &evenement, &erreur) ||
      !XCompositeQueryVersion(affichage, &majeure, &mineure) || majeure * 100 + mineure < 2)
    return false;
  return XDamageQueryExtension(affichage, &evenement_dommage, &erreur);
}

// Waits, reading the connection's events, until the window's client has drawn and then
// stopped drawing for `calme`, or until `limite`.
void attendre_le_dessin(Display* affichage, int evenement_dommage, const AttenteDessin& attente) {
  const auto fin = Horloge::now() + attente.limite;
  auto calme_jusqu_a = Horloge::now() + attente.calme;
  bool dessine = false;
  for (;;) {
    {
      // Damage's events are read through the extension's hooks.
      const auto verrou = verrou_extensions();
      while (XPending(affichage) > 0) {
        XEvent evenement;
        XNextEvent(affichage, &evenement);
        if (evenement.type == evenement_dommage + XDamageNotify) {
          dessine = true;
          calme_jusqu_a = Horloge::now() + attente.calme;
        }
      }
    }
    const auto maintenant = Horloge::now();
    if (maintenant >= fin || (dessine && maintenant >= calme_jusqu_a)) return;
    const auto echeance = dessine ? std::min(fin, calme_jusqu_a) : fin;
    pollfd prise{ConnectionNumber(affichage), POLLIN, 0};
    poll(&prise, 1,
         static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(echeance - maintenant).count()) + 1);
  }
}

// A pixmap has no visual: Xlib leaves the image's colour masks empty, and the window's own
// visual tells them.
std::optional<Saisie> lire_pixmap(Display* affichage, Pixmap image, const XWindowAttributes& attributs) {
  ImageX pixels(XGetImage(affichage, image, 0, 0, static_cast<unsigned>(attributs.width),
                          static_cast<unsigned>(attributs.height), AllPlanes, ZPixmap));
  if (!pixels || !attributs.visual) return std::nullopt;
  pixels->red_mask = attributs.visual->red_mask;
  pixels->green_mask = attributs.visual->green_mask;
  pixels->blue_mask = attributs.visual->blue_mask;
  Saisie saisie{attributs.width, attributs.height, {}};
  saisie.bgrx.reserve(static_cast<std::size_t>(attributs.width) * attributs.height * 4);
  ajouter_bgrx(*pixels, saisie.bgrx);
  return saisie;
}

}  // namespace

std::optional<Saisie> contenu_fenetre(ConnexionX11& connexion, Window fenetre, AttenteDessin attente) {
  Display* affichage = connexion.get();
  int evenement_dommage = 0;
  if (!extensions_presentes(affichage, evenement_dommage)) return std::nullopt;
  XWindowAttributes attributs{};
  if (!XGetWindowAttributes(affichage, fenetre, &attributs) || !connexion.synchroniser() ||
      attributs.map_state != IsViewable || attributs.width <= 0 || attributs.height <= 0)
    return std::nullopt;

  // Once the window reports its drawing, reading the connection goes through Damage's hooks
  // too: the lock is held throughout but for the wait, during which connections may close.
  Damage dommage = 0;
  bool redirigee = false;
  {
    const auto verrou = verrou_extensions();
    dommage = XDamageCreate(affichage, fenetre, XDamageReportNonEmpty);
    // Redirected, the window is drawn into a pixmap of its own, covered parts included: the
    // server asks its client to draw it all again.
    XCompositeRedirectWindow(affichage, fenetre, CompositeRedirectAutomatic);
    redirigee = connexion.synchroniser();
  }
  if (redirigee) attendre_le_dessin(affichage, evenement_dommage, attente);
  const auto verrou = verrou_extensions();
  std::optional<Saisie> saisie;
  if (redirigee) {
    const Pixmap image = XCompositeNameWindowPixmap(affichage, fenetre);
    if (connexion.synchroniser()) {
      saisie = lire_pixmap(affichage, image, attributs);
      XFreePixmap(affichage, image);
      if (!connexion.synchroniser()) saisie.reset();
    }
  }
  XCompositeUnredirectWindow(affichage, fenetre, CompositeRedirectAutomatic);
  XDamageDestroy(affichage, dommage);
  // A window closed meanwhile fails these; what was read stands.
  connexion.synchroniser();
  return saisie;
}

}  // namespace quillax::capture
