/*
 * Takes the Secret Service name on a given bus and then swallows the calls that arrive, so that a
 * client is left waiting until its own time limit. The constructor connects, requests the name and
 * finally installs the message filter; the destructor undoes this in reverse. Each constructor
 * failure throws, after releasing the connection if there is one.
 */
#include "integrations/secret_service_muet.hpp"

#include <stdexcept>

namespace quillax::test {

namespace {

constexpr guint32 SANS_FILE_DATTENTE = 4;  // DBUS_NAME_FLAG_DO_NOT_QUEUE
constexpr guint32 PROPRIETAIRE = 1;         // DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER

// Drops every call addressed to us: the caller gets no reply at all.
GDBusMessage* ignorer_les_appels(GDBusConnection*, GDBusMessage* message, gboolean entrant, gpointer) {
  // A GDBus filter owns the message it is given, so dropping one means releasing it and returning
  // null. Replies and outgoing messages pass through untouched, which the connection needs for its
  // own traffic.
  if (entrant && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
    g_object_unref(message);
    return nullptr;
  }
  return message;
}

// Takes over the error: the text is copied before the error is freed. A null error gives "?" as
// its detail.
std::runtime_error echec(GError* erreur) {
  const std::string detail = erreur ? erreur->message : "?";
  g_clear_error(&erreur);
  return std::runtime_error("Secret Service muet: " + detail);
}

}  // namespace

SecretServiceMuet::SecretServiceMuet(const std::string& adresse_bus) {
  GError* erreur = nullptr;
  connexion_ = g_dbus_connection_new_for_address_sync(
      adresse_bus.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &erreur);
  if (!connexion_) throw echec(erreur);
  GVariant* reponse = g_dbus_connection_call_sync(
      connexion_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", "org.freedesktop.secrets", SANS_FILE_DATTENTE), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &erreur);
  if (!reponse) {
    // The destructor does not run when a constructor throws, so the connection is released by hand
    // here and below.
    g_object_unref(connexion_);
    throw echec(erreur);
  }
  guint32 issue = 0;
  g_variant_get(reponse, "(u)", &issue);
  g_variant_unref(reponse);
  // Since queueing is refused in the request, a name held by someone else shows up at once as
  // another reply code, instead of a silent wait in the queue.
  if (issue != PROPRIETAIRE) {
    g_object_unref(connexion_);
    throw std::runtime_error("Secret Service muet: nom déjà pris");
  }
  filtre_ = g_dbus_connection_add_filter(connexion_, ignorer_les_appels, nullptr, nullptr);
}

SecretServiceMuet::~SecretServiceMuet() {
  g_dbus_connection_remove_filter(connexion_, filtre_);
  g_dbus_connection_close_sync(connexion_, nullptr, nullptr);
  g_object_unref(connexion_);
}

}  // namespace quillax::test
