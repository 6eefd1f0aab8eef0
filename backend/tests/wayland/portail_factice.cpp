// A stand-in for the desktop portal's screenshot on a private session bus,
// answering as the real one does: the Screenshot call returns the request's
// path, then the request's Response signal carries the outcome.
//   quillax-portail-factice MODE JOURNAL [FICHIER]
// MODE: succes (grim writes FICHIER, its address answered), ancien (FICHIER
// answered as it is), refus (the user declined), echec (another failure),
// silence (no answer ever). Every call's options go to JOURNAL, one line each.
#include <gio/gio.h>

#include <fstream>
#include <string>

namespace {

constexpr const char* INTERFACE = R"(<node>
  <interface name="org.freedesktop.portal.Screenshot">
    <method name="Screenshot">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
  </interface>
</node>)";

struct Reglage {
  std::string mode;
  std::string journal;
  std::string fichier;
};

// The request's path as the portal makes it: the caller's unique name without
// its colon, dots as underscores, then the caller's token.
std::string chemin_requete(const char* appelant, GVariant* options) {
  std::string nom(appelant + 1);
  for (char& c : nom)
    if (c == '.') c = '_';
  const char* jeton = "sans_jeton";
  g_variant_lookup(options, "handle_token", "&s", &jeton);
  return "/org/freedesktop/portal/desktop/request/" + nom + "/" + jeton;
}

bool grim(const std::string& fichier) {
  const char* arguments[] = {"grim", fichier.c_str(), nullptr};
  gint statut = -1;
  return g_spawn_sync(nullptr, const_cast<char**>(arguments), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                      nullptr, nullptr, &statut, nullptr) &&
         g_spawn_check_wait_status(statut, nullptr);
}

void appel(GDBusConnection* bus, const gchar* appelant, const gchar*, const gchar*, const gchar*,
           GVariant* parametres, GDBusMethodInvocation* invocation, gpointer donnees) {
  const Reglage& reglage = *static_cast<Reglage*>(donnees);
  GVariant* options = g_variant_get_child_value(parametres, 1);
  gchar* texte = g_variant_print(options, TRUE);
  std::ofstream(reglage.journal, std::ios::app) << texte << "\n";
  g_free(texte);
  const std::string requete = chemin_requete(appelant, options);
  g_variant_unref(options);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", requete.c_str()));
  if (reglage.mode == "silence") return;

  guint32 code = 0;
  GVariantBuilder resultats;
  g_variant_builder_init(&resultats, G_VARIANT_TYPE_VARDICT);
  if (reglage.mode == "refus") {
    code = 1;
  } else if (reglage.mode == "echec" || (reglage.mode == "succes" && !grim(reglage.fichier))) {
    code = 2;
  } else {
    gchar* adresse = g_filename_to_uri(reglage.fichier.c_str(), nullptr, nullptr);
    g_variant_builder_add(&resultats, "{sv}", "uri", g_variant_new_string(adresse));
    g_free(adresse);
  }
  g_dbus_connection_emit_signal(bus, appelant, requete.c_str(), "org.freedesktop.portal.Request", "Response",
                                g_variant_new("(ua{sv})", code, &resultats), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  Reglage reglage{argv[1], argv[2], argc > 3 ? argv[3] : ""};
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return 1;
  GDBusNodeInfo* noeud = g_dbus_node_info_new_for_xml(INTERFACE, nullptr);
  const GDBusInterfaceVTable table{appel, nullptr, nullptr, {}};
  g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", noeud->interfaces[0], &table, &reglage,
                                    nullptr, nullptr);
  g_bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                               nullptr, nullptr);
  // The bus going away ends the program (the shared connection's exit-on-close).
  g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
