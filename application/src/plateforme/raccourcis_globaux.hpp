#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "plateforme/raccourcis_affiches.hpp"

namespace quillax {

// System-wide shortcuts: a digit key of the main keyboard (1 to 9, by its place whatever
// the layout prints on it) with the desktop's two modifiers (Alt+Super on X11, Alt+Win on
// Windows, Option+Command on macOS), acting when the key goes down.
class RaccourcisGlobaux {
 public:
  virtual ~RaccourcisGlobaux() = default;

  // False where no program may grab keys (Wayland): nothing registers there.
  virtual bool disponible() const = 0;
  // Registers the digit under a fresh identifier; false when the system refused it (the key
  // already taken by another program, no keyboard access).
  virtual bool enregistrer(int chiffre, std::function<void()> action) = 0;
  // Unregisters every shortcut this object holds.
  virtual void toutRetirer() = 0;
};

// What the bindings share: the actions by identifier, each identifier a version 4 UUID made
// at registration.
class TableRaccourcis {
 public:
  QString ajouter(std::function<void()> action);
  void retirer(const QString& identifiant) { actions_.erase(identifiant); }
  // Runs the action of `identifiant`; false when none has it.
  bool declencher(const QString& identifiant) const;
  void vider() { actions_.clear(); }

 private:
  std::map<QString, std::function<void()>> actions_;
};

// The binding of this desktop (under Wayland, the desktop's portal).
std::unique_ptr<RaccourcisGlobaux> raccourcisSysteme(Bureau bureau);
// One that registers nothing.
std::unique_ptr<RaccourcisGlobaux> aucunRaccourci();

}  // namespace quillax
