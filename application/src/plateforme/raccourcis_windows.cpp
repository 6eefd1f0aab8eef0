/*
 * Stores each action in a table, registers its key with the system, and maps the system's key
 * number to the table's identifier. A WM_HOTKEY message reaching the native event filter follows
 * that map back to the action. The destructor releases the keys before it leaves the filter.
 */
#include "plateforme/raccourcis_windows.hpp"

#include <QCoreApplication>

#include "plateforme/raccourcis_windows_systeme.hpp"

namespace quillax {

RaccourcisWindows::RaccourcisWindows() { QCoreApplication::instance()->installNativeEventFilter(this); }

RaccourcisWindows::~RaccourcisWindows() {
  toutRetirer();
  QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool RaccourcisWindows::enregistrer(int chiffre, std::function<void()> action) {
  const QString identifiant = table_.ajouter(std::move(action));
  const std::optional<int> touche = enregistrerToucheWindows(chiffre, identifiant.toStdWString());
  if (!touche) {
    // The table's identifier also names the atom, so the action goes in first and comes back out
    // when registration is refused.
    table_.retirer(identifiant);
    return false;
  }
  parIdentifiant_[*touche] = identifiant;
  return true;
}

void RaccourcisWindows::toutRetirer() {
  for (const auto& [touche, identifiant] : parIdentifiant_) retirerToucheWindows(touche);
  parIdentifiant_.clear();
  table_.vider();
}

bool RaccourcisWindows::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "windows_generic_MSG") return false;
  const std::optional<int> touche = identifiantToucheWindows(*static_cast<const MSG*>(message));
  if (!touche) return false;
  const auto trouve = parIdentifiant_.find(*touche);
  return trouve != parIdentifiant_.end() && table_.declencher(trouve->second);
}

}  // namespace quillax
