// quillax-clavier-distant KEYSYM...
// Answers GNOME Shell's portal dialog as a user would: a virtual keyboard
// through Mutter's RemoteDesktop interface, whose keys go to the dialog once
// it is open (the shell then serves a request object for it). The keys are
// X keysyms in hexadecimal, pressed and released in order. Runs as the
// session's user, on its bus; exits 0 once the keys are typed.
#include <gio/gio.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr const char* MUTTER = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* SESSION_MUTTER = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr const char* PORTAIL_SHELL = "org.gnome.Shell.Portal";
constexpr const char* REQUETES = "/org/freedesktop/portal/desktop/request";
// Within the time the tests give a client of the session (20 s).
constexpr auto ATTENTE_DIALOGUE = 15s;
constexpr int DELAI_APPEL_MS = 5000;

GVariant* appeler(GDBusConnection* bus, const char* nom, const char* chemin, const char* interface,
                  const char* methode, GVariant* parametres) {
  GError* erreur = nullptr;
  GVariant* reponse = g_dbus_connection_call_sync(bus, nom, chemin, interface, methode, parametres, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, DELAI_APPEL_MS, nullptr, &erreur);
  if (!reponse) {
    std::fprintf(stderr, "%s.%s: %s\n", interface, methode, erreur->message);
    std::exit(1);
  }
  return reponse;
}

// The shell serves a request object below REQUETES while its dialog is open.
bool dialogue_ouvert(GDBusConnection* bus) {
  GVariant* reponse =
      g_dbus_connection_call_sync(bus, PORTAIL_SHELL, REQUETES, "org.freedesktop.DBus.Introspectable", "Introspect",
                                  nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, DELAI_APPEL_MS, nullptr,
                                  nullptr);
  if (!reponse) return false;
  const char* xml = nullptr;
  g_variant_get(reponse, "(&s)", &xml);
  const bool ouvert = std::string(xml).find("<node name=") != std::string::npos;
  g_variant_unref(reponse);
  return ouvert;
}

}  // namespace

int main(int argc, char** argv) {
  GError* erreur = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &erreur);
  if (!bus) {
    std::fprintf(stderr, "bus de session: %s\n", erreur->message);
    return 1;
  }
  // The session lasts as long as this connection.
  GVariant* creee = appeler(bus, MUTTER, "/org/gnome/Mutter/RemoteDesktop", MUTTER, "CreateSession", nullptr);
  const char* chemin = nullptr;
  g_variant_get(creee, "(&o)", &chemin);
  g_variant_unref(appeler(bus, MUTTER, chemin, SESSION_MUTTER, "Start", nullptr));

  const auto echeance = std::chrono::steady_clock::now() + ATTENTE_DIALOGUE;
  while (!dialogue_ouvert(bus)) {
    if (std::chrono::steady_clock::now() >= echeance) {
      std::fprintf(stderr, "aucun dialogue du portail ouvert\n");
      return 1;
    }
    std::this_thread::sleep_for(20ms);
  }
  for (int i = 1; i < argc; ++i) {
    const auto touche = static_cast<guint32>(std::strtoul(argv[i], nullptr, 16));
    for (const gboolean enfoncee : {gboolean{TRUE}, gboolean{FALSE}})
      g_variant_unref(appeler(bus, MUTTER, chemin, SESSION_MUTTER, "NotifyKeyboardKeysym",
                              g_variant_new("(ub)", touche, enfoncee)));
  }
  g_variant_unref(appeler(bus, MUTTER, chemin, SESSION_MUTTER, "Stop", nullptr));
  g_variant_unref(creee);
  g_object_unref(bus);
  return 0;
}
