// The desktop portal's screenshot: one Screenshot call, then the answer as the
// Response signal of the request object, from the portal itself only. And the
// portal's permission store, where the desktop keeps the user's answer.
#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>

#include "plateformes/wayland/wayland.hpp"

namespace quillax::wayland {

namespace {

constexpr const char* PORTAIL = "org.freedesktop.portal.Desktop";
constexpr const char* CHEMIN_PORTAIL = "/org/freedesktop/portal/desktop";
constexpr const char* MAGASIN = "org.freedesktop.impl.portal.PermissionStore";
constexpr const char* CHEMIN_MAGASIN = "/org/freedesktop/impl/portal/PermissionStore";
// The store's table and entry for screenshots; "" is every program outside a sandbox.
constexpr const char* TABLE_CAPTURE = "screenshot";
constexpr const char* PROGRAMME_HORS_BAC = "";
constexpr int DELAI_APPEL_MS = 5000;

// The release function is a template argument, so the deleter holds no state and each early return
// below frees what it owns. unique_ptr skips the deleter on null, so a failed GLib call can be
// wrapped before it is tested.
template <typename T, void (*liberer)(T*)>
struct Liberer {
  void operator()(T* p) const { liberer(p); }
};
using Variant = std::unique_ptr<GVariant, Liberer<GVariant, g_variant_unref>>;
using Erreur = std::unique_ptr<GError, Liberer<GError, g_error_free>>;
using Texte = std::unique_ptr<gchar, Liberer<void, g_free>>;

// What attendre_reponse shares by address with sur_reponse and the timer. It lives on that
// function's stack, so both must be detached before the function returns. No lock is needed: the
// two callbacks run only while that same thread iterates the context.
struct Attente {
  std::string portail;  // the unique name that owns the portal
  std::string requete;  // the request object's path
  bool repondu = false;
  bool expire = false;
  guint32 code = 2;
  Variant resultats;
};

ReponsePortail echec(std::string detail) { return {IssuePortail::Echec, {}, std::move(detail)}; }

std::string message(const Erreur& erreur) { return erreur ? erreur->message : "erreur inconnue"; }

// Runs inside g_main_context_iteration, not on GDBus's worker thread. The subscription names no
// path, so answers to other requests can arrive here too and are dropped by the comparison. The
// first valid answer wins, and later ones leave the results untouched.
void sur_reponse(GDBusConnection*, const gchar* emetteur, const gchar* chemin, const gchar*, const gchar*,
                 GVariant* parametres, gpointer donnees) {
  auto& attente = *static_cast<Attente*>(donnees);
  // Only the portal's own answer to this request counts.
  if (attente.repondu || attente.portail != emetteur || attente.requete != chemin) return;
  // A body of another shape is ignored and the wait goes on; g_variant_get needs the exact type
  // for the format below.
  if (!g_variant_is_of_type(parametres, G_VARIANT_TYPE("(ua{sv})"))) return;
  GVariant* resultats = nullptr;
  // The "@" format hands out a new reference to the dictionary, which attente.resultats then owns,
  // so it outlives the signal's parameters.
  g_variant_get(parametres, "(u@a{sv})", &attente.code, &resultats);
  attente.resultats.reset(resultats);
  attente.repondu = true;
}

// The request's Close, so that a portal still waiting drops its dialog.
void fermer_requete(GDBusConnection* bus, const std::string& requete) {
  // The outcome is dropped, since the caller reports the timeout whatever happens here. This can
  // add up to one second to the caller's wait.
  Variant reponse(g_dbus_connection_call_sync(bus, PORTAIL, requete.c_str(), "org.freedesktop.portal.Request",
                                              "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 1000, nullptr,
                                              nullptr));
}

// The store keeps "no" for programs outside a sandbox once the user refused;
// the portal then answers 2, as for any other failure.
bool refus_memorise(GDBusConnection* bus) {
  Variant reponse(g_dbus_connection_call_sync(bus, MAGASIN, CHEMIN_MAGASIN, MAGASIN, "Lookup",
                                              g_variant_new("(ss)", TABLE_CAPTURE, TABLE_CAPTURE),
                                              G_VARIANT_TYPE("(a{sas}v)"), G_DBUS_CALL_FLAGS_NONE, DELAI_APPEL_MS,
                                              nullptr, nullptr));
  // A store that is absent, fails or has no such entry counts as no remembered refusal, so the
  // caller falls back to its ordinary failure.
  if (!reponse) return false;
  Variant permissions(g_variant_get_child_value(reponse.get(), 0));
  const gchar** valeurs = nullptr;
  // With "^a&s" the array is allocated but its strings still belong to the variant: g_free
  // releases the array alone, and the strings must be read while `permissions` lives.
  if (!g_variant_lookup(permissions.get(), PROGRAMME_HORS_BAC, "^a&s", &valeurs)) return false;
  // The array ends with a null pointer, so an empty list has a null first element and is no
  // refusal.
  const bool refus = valeurs[0] && std::string(valeurs[0]) == "no";
  g_free(valeurs);
  return refus;
}

// Turns the portal's code into an issue, and the order of the tests matters. Code 1 is a refusal
// just made. Code 2 is ambiguous, so the store is asked over the same connection: a stored "no"
// gives RefusMemorise, otherwise the code falls through to the failure "réponse 2". Only code 0
// reaches the picture.
ReponsePortail lire_resultats(GDBusConnection* bus, const Attente& attente) {
  if (attente.code == 1) return {IssuePortail::Refus, {}, {}};
  if (attente.code == 2 && refus_memorise(bus)) return {IssuePortail::RefusMemorise, {}, {}};
  if (attente.code != 0) return echec("réponse " + std::to_string(attente.code));
  const char* adresse = nullptr;
  if (!attente.resultats || !g_variant_lookup(attente.resultats.get(), "uri", "&s", &adresse))
    return echec("réponse sans image");
  Texte chemin(g_filename_from_uri(adresse, nullptr, nullptr));
  if (!chemin) return echec(std::string("image hors du disque: ") + adresse);
  return {IssuePortail::Image, chemin.get(), {}};
}

// Makes an asynchronous answer look like a blocking call: subscribe, ask, learn who the portal is,
// then iterate the context until the answer, the timer or a missing owner ends the wait. It must
// run on the thread that built the BusPropre, whose context receives the signal.
ReponsePortail attendre_reponse(GDBusConnection* bus, GMainContext* contexte, std::chrono::milliseconds limite,
                                ModePortail mode) {
  static std::atomic<unsigned> compteur{0};
  // The process number and the counter keep tokens distinct across processes and threads: the
  // second call in process 4210 gives "quillax4210_2".
  const std::string jeton = "quillax" + std::to_string(getpid()) + "_" + std::to_string(++compteur);
  Attente attente;
  // Subscribed before the call, because the portal may answer before the request's path is known
  // here. Such an early signal stays queued on the context until the loop below, when both the
  // path and the owner have been filled in for sur_reponse to compare.
  const guint abonnement = g_dbus_connection_signal_subscribe(
      bus, PORTAIL, "org.freedesktop.portal.Request", "Response", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      sur_reponse, &attente, nullptr);

  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(jeton.c_str()));
  g_variant_builder_add(&options, "{sv}", "interactive", g_variant_new_boolean(mode == ModePortail::Choisi));
  GError* brute = nullptr;
  // This reply carries only the request's path, not the picture, so DELAI_APPEL_MS does not limit
  // the time the user has to answer. The call also consumes the options builder.
  Variant poignee(g_dbus_connection_call_sync(bus, PORTAIL, CHEMIN_PORTAIL, "org.freedesktop.portal.Screenshot",
                                              "Screenshot", g_variant_new("(sa{sv})", "", &options),
                                              G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, DELAI_APPEL_MS,
                                              nullptr, &brute));
  Erreur erreur(brute);
  if (!poignee) {
    g_dbus_connection_signal_unsubscribe(bus, abonnement);
    return echec("portail absent: " + message(erreur));
  }
  const char* requete = nullptr;
  g_variant_get(poignee.get(), "(&o)", &requete);
  attente.requete = requete;
  // The portal is running now (the call may have started it): its unique name.
  brute = nullptr;
  // Signals carry their sender's unique name, such as ":1.42", never the well-known one, so
  // sur_reponse could match nothing without this lookup. If it fails, `portail` stays empty, the
  // loop is skipped and the error is reported after the cleanup.
  Variant proprietaire(g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", "GetNameOwner",
                                                   g_variant_new("(s)", PORTAIL), G_VARIANT_TYPE("(s)"),
                                                   G_DBUS_CALL_FLAGS_NONE, DELAI_APPEL_MS, nullptr, &brute));
  erreur.reset(brute);
  if (proprietaire) {
    const char* unique = nullptr;
    g_variant_get(proprietaire.get(), "(&s)", &unique);
    attente.portail = unique;
  }

  // Started only now, so `limite` covers the wait for the answer and not the two calls before it.
  GSource* minuterie = g_timeout_source_new(static_cast<guint>(limite.count()));
  g_source_set_callback(
      minuterie,
      [](gpointer donnees) -> gboolean {
        static_cast<Attente*>(donnees)->expire = true;
        return G_SOURCE_REMOVE;
      },
      &attente, nullptr);
  // Attached to the context the loop iterates; on the default context it would never wake this
  // loop.
  g_source_attach(minuterie, contexte);
  while (!attente.repondu && !attente.expire && !attente.portail.empty()) g_main_context_iteration(contexte, TRUE);
  // Needed when the answer came first, or the timer could still write to `attente`; harmless when
  // it has already fired. The unref then drops the reference held since its creation.
  g_source_destroy(minuterie);
  g_source_unref(minuterie);
  g_dbus_connection_signal_unsubscribe(bus, abonnement);

  if (attente.portail.empty()) return echec("portail sans propriétaire: " + message(erreur));
  if (!attente.repondu) {
    fermer_requete(bus, attente.requete);
    return echec("pas de réponse dans le délai");
  }
  return lire_resultats(bus, attente);
}

// A connection of the caller's own, with a main context of its own: the
// shared one would end the engine if the session bus went away, and its
// signals would go to another thread.
class BusPropre {
 public:
  // The context becomes the thread's default before anything subscribes, since GDBus delivers a
  // signal to the default context of the subscribing thread. Failure does not throw: bus() stays
  // null, erreur() says why, and the destructor still restores the context.
  BusPropre() : contexte_(g_main_context_new()) {
    g_main_context_push_thread_default(contexte_);
    GError* brute = nullptr;
    Texte adresse(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &brute));
    Erreur erreur(brute);
    if (!adresse) {
      erreur_ = "pas de bus de session: " + message(erreur);
      return;
    }
    brute = nullptr;
    // The message bus flag makes GDBus introduce itself to the bus, which must happen before any
    // other call is routed.
    bus_ = g_dbus_connection_new_for_address_sync(
        adresse.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &brute);
    erreur.reset(brute);
    if (!bus_) erreur_ = "bus de session injoignable: " + message(erreur);
  }
  // The context is popped last, on the same thread that pushed it, so the object must not change
  // threads.
  ~BusPropre() {
    if (bus_) {
      g_dbus_connection_close_sync(bus_, nullptr, nullptr);
      g_object_unref(bus_);
    }
    g_main_context_pop_thread_default(contexte_);
    g_main_context_unref(contexte_);
  }
  BusPropre(const BusPropre&) = delete;
  BusPropre& operator=(const BusPropre&) = delete;

  GDBusConnection* bus() const { return bus_; }
  GMainContext* contexte() const { return contexte_; }
  const std::string& erreur() const { return erreur_; }

 private:
  GMainContext* contexte_;
  GDBusConnection* bus_ = nullptr;
  std::string erreur_;
};

}  // namespace

ReponsePortail capture_portail(std::chrono::milliseconds limite, ModePortail mode) {
  const BusPropre bus;
  if (!bus.bus()) return echec(bus.erreur());
  return attendre_reponse(bus.bus(), bus.contexte(), limite, mode);
}

// Looks before deleting, so that having nothing to forget is told apart from a success. The
// deletion names one program, leaving other programs' answers in place.
ReponseOubli oublier_refus_capture() {
  const BusPropre bus;
  if (!bus.bus()) return {IssueOubli::Echec, bus.erreur()};
  if (!refus_memorise(bus.bus())) return {IssueOubli::RienAOublier, {}};
  GError* brute = nullptr;
  Variant reponse(g_dbus_connection_call_sync(bus.bus(), MAGASIN, CHEMIN_MAGASIN, MAGASIN, "DeletePermission",
                                              g_variant_new("(sss)", TABLE_CAPTURE, TABLE_CAPTURE, PROGRAMME_HORS_BAC),
                                              nullptr, G_DBUS_CALL_FLAGS_NONE, DELAI_APPEL_MS, nullptr, &brute));
  Erreur erreur(brute);
  if (!reponse) return {IssueOubli::Echec, "magasin des autorisations: " + message(erreur)};
  return {IssueOubli::Oublie, {}};
}

}  // namespace quillax::wayland
