/*
 * Keeps the Cirrano token in the Secret Service through libsecret, with a limit on how long a call
 * may block. Each operation hands its libsecret call to dans_le_delai, which checks for a session
 * bus, starts a timer, connects and then runs the call. Timer, connection and call share one
 * GCancellable, so the end of the wait interrupts whichever step is running. Failures come out as
 * CoffreIndisponible, which CoffreAvecSecours answers by turning to the file.
 */
#include "services/coffre_secret.hpp"

#include <libsecret/secret.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace quillax::coffre {

namespace {

constexpr const char* CLE = "cirrano_jeton";
constexpr const char* LIBELLE = "Quillax: jeton Cirrano";

// Built once and kept for the life of the process. Its attribute names must match those passed by
// the read, write and clear calls, since libsecret finds the entry by them.
const SecretSchema* schema() {
  static const SecretSchema forme = [] {
    // Zeroing the whole structure leaves a null name after the last attribute, which ends the
    // list.
    SecretSchema s{};
    s.name = "org.quillax.Jeton";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"cle", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"utilisateur", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &forme;
}

// Without an announced bus GLib would try to launch one of its own.
bool bus_de_session_annonce() {
  const char* adresse = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (adresse && *adresse) return true;
  const char* execution = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ignore;
  // The error_code form answers false where the other would throw, for instance on a folder that
  // cannot be examined.
  return execution && *execution && std::filesystem::is_socket(std::filesystem::path(execution) / "bus", ignore);
}

// Cancels the call in progress once the wait is over.
class Minuterie {
 public:
  Minuterie(GCancellable* annulation, std::chrono::milliseconds delai)
      : fil_([annulation, delai](std::stop_token fin) {
          std::mutex m;
          std::condition_variable_any reveil;
          std::unique_lock verrou(m);
          // The wait gives false only when the delay has passed with no stop requested, so a call
          // that finished in time is not cancelled.
          if (!reveil.wait_for(verrou, fin, delai, [&fin] { return fin.stop_requested(); }))
            g_cancellable_cancel(annulation);
        }) {}

 private:
  // Its destructor requests the stop, which wakes the wait at once, then joins the thread.
  std::jthread fil_;
};

struct LibererObjet {
  void operator()(gpointer objet) const { g_object_unref(objet); }
};

// Takes over the GError and frees it once its message is copied. Cancellation is tested first, so
// a time-out gets its own wording; a null error is accepted.
[[noreturn]] void echouer(GError* erreur, GCancellable* annulation) {
  const std::string detail = g_cancellable_is_cancelled(annulation) ? "aucune réponse dans le délai"
                             : erreur                              ? erreur->message
                                                                   : "erreur inconnue";
  g_clear_error(&erreur);
  throw CoffreIndisponible("Secret Service indisponible: " + detail);
}

// Runs one libsecret call within the wait, on the session bus.
template <typename Appel>
auto dans_le_delai(std::chrono::milliseconds delai, Appel appel) {
  if (!bus_de_session_annonce()) throw CoffreIndisponible("Secret Service indisponible: aucun bus de session");
  // Declared before the timer and so destroyed after it: the timer thread has ended before the
  // object it may cancel is released.
  const std::unique_ptr<GCancellable, LibererObjet> annulation(g_cancellable_new());
  const Minuterie minuterie(annulation.get(), delai);
  GError* erreur = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, annulation.get(), &erreur);
  if (!bus) echouer(erreur, annulation.get());
  // By default GLib ends the whole process when the session bus goes away.
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  g_object_unref(bus);
  auto resultat = appel(annulation.get(), &erreur);
  // The error decides, not the result: a lookup that finds nothing returns null without an error,
  // and lire turns that into an empty optional.
  if (erreur) echouer(erreur, annulation.get());
  return resultat;
}

const char* utilisateur() { return g_get_user_name(); }

}  // namespace

std::optional<std::string> CoffreSecret::lire() {
  gchar* trouve = dans_le_delai(delai_, [](GCancellable* annulation, GError** erreur) {
    return secret_password_lookup_sync(schema(), annulation, erreur, "cle", CLE, "utilisateur", utilisateur(),
                                       nullptr);
  });
  if (!trouve) return std::nullopt;
  std::string secret(trouve);
  secret_password_free(trouve);
  // An empty entry counts as no token, as it does in CoffreFichier::lire.
  if (secret.empty()) return std::nullopt;
  return secret;
}

void CoffreSecret::ecrire(const std::string& secret) {
  // libsecret updates an entry whose attributes already match, so a new token replaces the old
  // one.
  dans_le_delai(delai_, [&secret](GCancellable* annulation, GError** erreur) {
    return secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, LIBELLE, secret.c_str(), annulation,
                                      erreur, "cle", CLE, "utilisateur", utilisateur(), nullptr);
  });
}

void CoffreSecret::effacer() {
  // Clearing an absent entry sets no error, so it ends normally.
  dans_le_delai(delai_, [](GCancellable* annulation, GError** erreur) {
    return secret_password_clear_sync(schema(), annulation, erreur, "cle", CLE, "utilisateur", utilisateur(),
                                      nullptr);
  });
}

Coffre& coffre_du_systeme() {
  static CoffreSecret systeme;
  return systeme;
}

}  // namespace quillax::coffre
