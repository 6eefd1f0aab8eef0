/*
 * Chooses the shortcut binding for the platform and holds the table that links identifiers to
 * actions. The platform is settled at compile time, and only the last branch looks at the desktop
 * to choose between X11 and the portal.
 */
#include "plateforme/raccourcis_globaux.hpp"

#include <QUuid>

#if defined(Q_OS_MACOS)
#include "plateforme/raccourcis_mac.hpp"
#elif defined(Q_OS_WIN)
#include "plateforme/raccourcis_windows.hpp"
#else
#include "plateforme/raccourcis_portail.hpp"
#include "plateforme/raccourcis_x11.hpp"
#endif

namespace quillax {

namespace {

// Lets callers hold a binding object without testing for null: each registration is refused and
// withdrawing does nothing.
class SansRaccourcis : public RaccourcisGlobaux {
 public:
  bool disponible() const override { return false; }
  bool enregistrer(int, std::function<void()>) override { return false; }
  void toutRetirer() override {}
};

}  // namespace

QString TableRaccourcis::ajouter(std::function<void()> action) {
  const QString identifiant = QUuid::createUuid().toString(QUuid::WithoutBraces);
  actions_.emplace(identifiant, std::move(action));
  return identifiant;
}

// An identifier already withdrawn is simply not found, so a late key press ends here with false.
bool TableRaccourcis::declencher(const QString& identifiant) const {
  const auto trouve = actions_.find(identifiant);
  if (trouve == actions_.end()) return false;
  // A copy: the action may unregister everything, this one included.
  const std::function<void()> action = trouve->second;
  action();
  return true;
}

std::unique_ptr<RaccourcisGlobaux> raccourcisSysteme(Bureau bureau) {
#if defined(Q_OS_MACOS)
  Q_UNUSED(bureau);
  return std::make_unique<RaccourcisMac>();
#elif defined(Q_OS_WIN)
  Q_UNUSED(bureau);
  return std::make_unique<RaccourcisWindows>();
#else
  // Any value other than X11 gets the portal, over the session bus.
  if (bureau == Bureau::X11) return std::make_unique<RaccourcisX11>();
  return std::make_unique<RaccourcisPortail>(QDBusConnection::sessionBus());
#endif
}

std::unique_ptr<RaccourcisGlobaux> aucunRaccourci() { return std::make_unique<SansRaccourcis>(); }

}  // namespace quillax
