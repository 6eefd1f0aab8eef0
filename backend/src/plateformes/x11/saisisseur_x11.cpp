/*
 * Answers queries about monitors, pixels and windows over a single X connection. Xlib reports
 * failures asynchronously, so the queries end by waiting for the server: verifier throws on a
 * recorded error, while synchroniser lets a window that has vanished become an empty optional. A
 * grab is first clipped to the root window, then goes through shared memory or XGetImage according
 * to the transfer mode. Memory that Xlib allocates is given to a unique_ptr as soon as it is
 * received, so early returns release it.
 */
#include "plateformes/x11/saisisseur_x11.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <memory>

#include "capture/bureau_entier.hpp"
#include "plateformes/x11/contenu_fenetre.hpp"
#include "plateformes/x11/x11_image.hpp"
#include "plateformes/x11/x11_partage.hpp"

namespace quillax::capture {

namespace {

// RandR returns the monitors as one block released by one call, so a pointer to the first element
// owns the whole array.
struct LibererMoniteurs {
  void operator()(XRRMonitorInfo* moniteurs) const { XRRFreeMonitors(moniteurs); }
};

// Asks the server each time, so a resolution changed since the connection opened is seen; Xlib's
// DisplayWidth would still give the size cached on the client side.
Zone racine_entiere(ConnexionX11& connexion) {
  Window racine = 0;
  int x = 0;
  int y = 0;
  unsigned largeur = 0;
  unsigned hauteur = 0;
  unsigned bord = 0;
  unsigned profondeur = 0;
  const Status obtenue = XGetGeometry(connexion.get(), DefaultRootWindow(connexion.get()), &racine, &x, &y, &largeur,
                                      &hauteur, &bord, &profondeur);
  // Comes before the status test so that a recorded X error or a lost connection is reported with
  // its own cause; the message below is left for a bare zero status.
  connexion.verifier("XGetGeometry");
  if (!obtenue) throw ErreurSaisisseur("Taille de l'écran X illisible.");
  return Zone{0, 0, static_cast<int>(largeur), static_cast<int>(hauteur)};
}

// Monitors as RandR 1.5 lists them; nothing when the server lacks it.
std::vector<Zone> moniteurs_randr(ConnexionX11& connexion) {
  const auto verrou = verrou_extensions();
  Display* affichage = connexion.get();
  int evenement = 0;
  int erreur = 0;
  int majeure = 0;
  int mineure = 0;
  // The version calls run only if the extension exists. Version 1.5 gives 105 and passes, 1.4
  // gives 104 and returns an empty list, because XRRGetMonitors needs 1.5.
  if (!XRRQueryExtension(affichage, &evenement, &erreur) || !XRRQueryVersion(affichage, &majeure, &mineure) ||
      majeure * 100 + mineure < 105)
    return {};
  int nombre = 0;
  const std::unique_ptr<XRRMonitorInfo, LibererMoniteurs> liste(
      XRRGetMonitors(affichage, DefaultRootWindow(affichage), True, &nombre));
  connexion.verifier("XRRGetMonitors");
  std::vector<Zone> zones;
  // A failed request leaves a null list, which the loop tests before it trusts the count.
  for (int i = 0; liste && i < nombre; ++i)
    zones.push_back(Zone{liste.get()[i].x, liste.get()[i].y, liste.get()[i].width, liste.get()[i].height});
  return zones;
}

// The common part of two rectangles, with sizes held at zero when they do not meet. On a 1920-wide
// screen, a zone at -100 of width 300 becomes 0 with width 200; one at 2000 of width 100 gives
// 1920 - 2000 = -80, hence width 0.
Zone intersection(const Zone& a, const Zone& b) {
  const int gauche = std::max(a.gauche, b.gauche);
  const int haut = std::max(a.haut, b.haut);
  const int droite = std::min(a.gauche + a.largeur, b.gauche + b.largeur);
  const int bas = std::min(a.haut + a.hauteur, b.haut + b.hauteur);
  return Zone{gauche, haut, std::max(0, droite - gauche), std::max(0, bas - haut)};
}

// The window's _NET_WM_NAME, UTF-8 by definition; nothing when it has none.
std::optional<std::string> nom_net(Display* affichage, Window fenetre) {
  const Atom utf8 = XInternAtom(affichage, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long nombre = 0;
  unsigned long reste = 0;
  unsigned char* donnees = nullptr;
  // The length is counted in 32-bit units: 4096 allows 16384 bytes, and a longer name is cut
  // there.
  if (XGetWindowProperty(affichage, fenetre, XInternAtom(affichage, "_NET_WM_NAME", False), 0, 4096, False, utf8,
                         &type, &format, &nombre, &reste, &donnees) != Success)
    return std::nullopt;
  const std::unique_ptr<unsigned char, int (*)(void*)> tenues(donnees, XFree);
  // Success alone proves nothing: a missing property also succeeds, with type None, and one of
  // another type comes back without its data.
  if (!donnees || type != utf8 || format != 8 || nombre == 0) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(donnees), nombre);
}

// WM_NAME, in Latin-1, compound text or UTF-8, turned into UTF-8 by Xlib
// (a tool that converts through the locale's charset loses it under "C").
std::optional<std::string> nom_wm(Display* affichage, Window fenetre) {
  XTextProperty propriete{};
  if (!XGetWMName(affichage, fenetre, &propriete)) return std::nullopt;
  const std::unique_ptr<unsigned char, int (*)(void*)> tenue(propriete.value, XFree);
  char** liste = nullptr;
  int nombre = 0;
  // A positive result counts characters that could not be converted and is accepted; only negative
  // values are errors, and Success is 0.
  if (!propriete.value || Xutf8TextPropertyToTextList(affichage, &propriete, &liste, &nombre) < Success || !liste)
    return std::nullopt;
  const std::unique_ptr<char*, void (*)(char**)> tenus(liste, XFreeStringList);
  if (nombre < 1) return std::nullopt;
  // Copied before the list is freed on return; further strings in the property are ignored.
  return std::string(liste[0]);
}

}  // namespace

SaisisseurX11::SaisisseurX11(Transfert transfert) : transfert_(transfert) {}

std::vector<Zone> SaisisseurX11::moniteurs() {
  // An extension's first call on a connection whose server is gone reads an
  // uninitialised reply inside Xlib and corrupts libXext's state: make sure the
  // server still answers before RandR is touched.
  connexion_.verifier("connexion");
  std::vector<Zone> ecrans = moniteurs_randr(connexion_);
  // Without RandR 1.5, or with no active monitor, the whole root window stands as the single
  // screen, so the list passed on has at least one entry.
  if (ecrans.empty()) ecrans.push_back(racine_entiere(connexion_));
  return avec_bureau_entier(std::move(ecrans));
}

Saisie SaisisseurX11::saisir(const Zone& demandee) {
  // Also the proof that the server still answers before XShm is touched.
  const Zone zone = intersection(demandee, racine_entiere(connexion_));
  // An empty zone has to stop here: the shared path divides the segment's capacity by the row
  // size, which is zero for a zero width.
  if (zone.largeur == 0 || zone.hauteur == 0) throw ErreurSaisisseur("La zone demandée est hors de l'écran.");
  const Window racine = DefaultRootWindow(connexion_.get());
  // Automatique falls through to XGetImage when sharing is unavailable, Partage throws instead,
  // and Simple skips the attempt. An exception from saisir_partage itself leaves this function in
  // either of the first two modes.
  if (transfert_ != Transfert::Simple) {
    if (auto saisie = saisir_partage(zone)) return std::move(*saisie);
    if (transfert_ == Transfert::Partage) throw ErreurSaisisseur("Le serveur X ne partage pas sa mémoire.");
  }
  return saisir_simple(connexion_, racine, zone);
}

std::optional<Zone> SaisisseurX11::zone_fenetre(std::int64_t id) {
  Display* affichage = connexion_.get();
  const auto fenetre = static_cast<Window>(id);
  XWindowAttributes attributs{};
  int x = 0;
  int y = 0;
  Window enfant = 0;
  // Both fail on a window already gone; the error is recorded, not fatal.
  const bool lue = XGetWindowAttributes(affichage, fenetre, &attributs) != 0 &&
                   XTranslateCoordinates(affichage, fenetre, DefaultRootWindow(affichage), 0, 0, &x, &y, &enfant);
  // synchroniser stands first so that it runs even when the reads failed: it clears the recorded
  // error, which the next verifier on this connection would otherwise throw.
  if (!connexion_.synchroniser() || !lue) return std::nullopt;
  // The position comes from translating the window's own origin to the root, since attributs.x and
  // attributs.y are relative to the parent, often a window manager's frame.
  return Zone{x, y, attributs.width, attributs.height};
}

std::optional<Saisie> SaisisseurX11::contenu_fenetre(std::int64_t id) {
  // The qualifier is required: inside the class, the unqualified name finds this method and hides
  // the free function.
  return capture::contenu_fenetre(connexion_, static_cast<Window>(id));
}

std::optional<std::string> SaisisseurX11::titre_fenetre(std::int64_t id) {
  Display* affichage = connexion_.get();
  const auto fenetre = static_cast<Window>(id);
  std::optional<std::string> titre = nom_net(affichage, fenetre);
  // An empty _NET_WM_NAME counts as missing. Errors from both reads stay recorded until the single
  // synchroniser below.
  if (!titre || titre->empty()) titre = nom_wm(affichage, fenetre);
  // A window already gone fails its requests: the error is recorded, not fatal.
  if (!connexion_.synchroniser() || !titre || titre->empty()) return std::nullopt;
  return titre;
}

std::optional<std::vector<std::int64_t>> SaisisseurX11::empilement() {
  Display* affichage = connexion_.get();
  Atom type = None;
  int format = 0;
  unsigned long nombre = 0;
  unsigned long reste = 0;
  unsigned char* donnees = nullptr;
  // The limit of 1 << 16 units allows 65536 windows, one unit for each identifier.
  const bool lue = XGetWindowProperty(affichage, DefaultRootWindow(affichage),
                                      XInternAtom(affichage, "_NET_CLIENT_LIST_STACKING", False), 0, 1 << 16, False,
                                      XA_WINDOW, &type, &format, &nombre, &reste, &donnees) == Success;
  const std::unique_ptr<unsigned char, int (*)(void*)> tenues(donnees, XFree);
  if (!connexion_.synchroniser() || !lue || !donnees || type != XA_WINDOW || format != 32) return std::nullopt;
  // Format 32 comes as longs, whatever their size.
  const auto* fenetres = reinterpret_cast<const unsigned long*>(donnees);
  return std::vector<std::int64_t>(fenetres, fenetres + nombre);
}

}  // namespace quillax::capture
