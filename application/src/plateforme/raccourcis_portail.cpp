/*
 * Binds the capture shortcuts through the desktop's GlobalShortcuts portal. Registrations are
 * first gathered in a list; a zero-delay timer then opens one session for them, and the keys come
 * back either with the session's answer or from a second call, BindShortcuts. The keys received
 * are published in declencheursBureau for the screens, while activations are matched by session
 * and name to run the stored action. Answers are asynchronous, so each carries the generation it
 * was asked under and is dropped when that has moved on.
 */
#include "plateforme/raccourcis_portail.hpp"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QPointer>
#include <QTimer>

#include "noyau/journal.hpp"
#include "plateforme/requete_portail.hpp"

namespace quillax {

namespace {

const QString INTERFACE_RACCOURCIS = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
// KWin names the shortcuts' group after the session.
const QString JETON_SESSION = QStringLiteral("quillax");

// One shortcut as the portal exchanges it: (sa{sv}).
struct RaccourciDBus {
  QString nom;
  QVariantMap proprietes;
};

}  // namespace

}  // namespace quillax

// Has to stand at global scope and before the first use of the type in a QVariant, which is why
// the namespace is closed and reopened around it.
Q_DECLARE_METATYPE(quillax::RaccourciDBus)

namespace quillax {

namespace {

// Name, then properties: the order makes the D-Bus signature (sa{sv}), and the reading operator
// below must follow the same one.
QDBusArgument& operator<<(QDBusArgument& argument, const RaccourciDBus& raccourci) {
  argument.beginStructure();
  argument << raccourci.nom << raccourci.proprietes;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, RaccourciDBus& raccourci) {
  argument.beginStructure();
  argument >> raccourci.nom >> raccourci.proprietes;
  argument.endStructure();
  return argument;
}

// The static's initialiser runs once per process, however many bindings are built. Both the
// structure and its list need registering before a message can carry them.
void declarerTypes() {
  static const bool fait = [] {
    qDBusRegisterMetaType<RaccourciDBus>();
    qDBusRegisterMetaType<QList<RaccourciDBus>>();
    return true;
  }();
  Q_UNUSED(fait);
}

// The session handle may come as an object path or as a plain string; reducing both to text lets
// them be compared with session_.
QString texteChemin(const QVariant& valeur) {
  if (valeur.userType() == qMetaTypeId<QDBusObjectPath>()) return valeur.value<QDBusObjectPath>().path();
  return valeur.toString();
}

}  // namespace

// Emits the change even when the new value equals the old one.
void DeclencheursBureau::definir(std::optional<std::map<QString, QString>> declencheurs) {
  declencheurs_ = std::move(declencheurs);
  emit change();
}

DeclencheursBureau& declencheursBureau() {
  static DeclencheursBureau declencheurs;
  return declencheurs;
}

// These names are the keys shared by the request, the activation signal and the lookups of
// raccourcisAffiches; changing one here alone would break the match there.
std::optional<NomRaccourci> nomRaccourciPortail(int chiffre) {
  switch (chiffre) {
    case 1:
      return NomRaccourci{QStringLiteral("capture-ecran"), QStringLiteral("Capturer l'écran")};
    case 2:
      return NomRaccourci{QStringLiteral("capture-zone"), QStringLiteral("Capturer une zone")};
    case 3:
      return NomRaccourci{QStringLiteral("capture-fenetre"), QStringLiteral("Capturer une fenêtre")};
    case 4:
      return NomRaccourci{QStringLiteral("texte-zone"), QStringLiteral("Copier le texte d'une zone")};
    case 5:
      return NomRaccourci{QStringLiteral("capture-defilement"), QStringLiteral("Capturer avec défilement")};
    default:
      return std::nullopt;
  }
}

// Types are registered before anything is exchanged, and the signals are connected before any
// session exists; the slots discard what arrives while session_ is empty.
RaccourcisPortail::RaccourcisPortail(QDBusConnection bus) : bus_(std::move(bus)) {
  declarerTypes();
  bus_.connect(SERVICE_PORTAIL, CHEMIN_PORTAIL, INTERFACE_RACCOURCIS, QStringLiteral("Activated"), this,
               SLOT(_surActivation(QDBusMessage)));
  bus_.connect(SERVICE_PORTAIL, CHEMIN_PORTAIL, INTERFACE_RACCOURCIS, QStringLiteral("ShortcutsChanged"), this,
               SLOT(_surChangement(QDBusMessage)));
}

RaccourcisPortail::~RaccourcisPortail() { toutRetirer(); }

// Refuses an unknown digit, a digit already held, and everything after a failure. With 1, 2 and 3
// registered in one turn, the first call sets prevu_ and starts the timer, the other two only join
// the list, and one session carries all three.
bool RaccourcisPortail::enregistrer(int chiffre, std::function<void()> action) {
  const std::optional<NomRaccourci> nom = nomRaccourciPortail(chiffre);
  if (!disponible_ || !nom) return false;
  for (const Enregistre& present : raccourcis_)
    if (present.chiffre == chiffre) return false;
  raccourcis_.push_back({chiffre, *nom, std::move(action)});
  if (!prevu_) {
    prevu_ = true;
    QTimer::singleShot(0, this, [this] { _ouvrirSession(); });
  }
  return true;
}

// Raising the generation makes answers still on their way be ignored, and clearing prevu_ turns a
// timer already queued into a no-op. If a registration follows in the same turn, two timers are
// pending: the first opens the session, the second finds prevu_ false and returns.
void RaccourcisPortail::toutRetirer() {
  ++generation_;
  prevu_ = false;
  raccourcis_.clear();
  if (session_.isEmpty()) return;
  // The portal also ends the session when this connection goes.
  bus_.send(QDBusMessage::createMethodCall(SERVICE_PORTAIL, session_, QStringLiteral("org.freedesktop.portal.Session"),
                                           QStringLiteral("Close")));
  session_.clear();
  declencheursBureau().definir(std::nullopt);
}

// Digit 1 asks for "ALT+LOGO+1". This is only a wish: the keys really given are read in _publier.
QVariant RaccourcisPortail::_listeDBus() const {
  QList<RaccourciDBus> liste;
  for (const Enregistre& r : raccourcis_)
    liste.append({r.nom.nom,
                  {{QStringLiteral("description"), r.nom.description},
                   {QStringLiteral("preferred_trigger"), QStringLiteral("ALT+LOGO+%1").arg(r.chiffre)}}});
  return QVariant::fromValue(liste);
}

void RaccourcisPortail::_ouvrirSession() {
  if (!prevu_) return;
  prevu_ = false;
  const int generation = ++generation_;
  // The shortcuts in the session's options too: KWin 5.27 reads them there, and only there.
  const QVariantMap options{{QStringLiteral("session_handle_token"), JETON_SESSION},
                            {QStringLiteral("shortcuts"), _listeDBus()}};
  RequetePortail::lancer(bus_, INTERFACE_RACCOURCIS, QStringLiteral("CreateSession"), {options},
                         [this, generation, garde = QPointer<RaccourcisPortail>(this)](
                             int code, const QVariantMap& resultats, const QString& erreur) {
                           // The guard is tested first: if the object has been destroyed, reading
                           // generation_ through this would already be invalid.
                           if (!garde || generation != generation_) return;
                           if (code != 0) return _echec(QStringLiteral("session"), erreur.isEmpty() ? QString::number(code) : erreur);
                           session_ = texteChemin(resultats.value(QStringLiteral("session_handle")));
                           // A desktop that took the shortcuts from the session's options lists
                           // them in this answer, and no second call is made; otherwise they still
                           // have to be bound.
                           if (resultats.contains(QStringLiteral("shortcuts")))
                             _publier(resultats.value(QStringLiteral("shortcuts")));
                           else
                             _lier();
                         });
}

// Needs session_ to be set. It keeps the current generation instead of raising it, as it is the
// second step of the same opening.
void RaccourcisPortail::_lier() {
  const int generation = generation_;
  RequetePortail::lancer(bus_, INTERFACE_RACCOURCIS, QStringLiteral("BindShortcuts"),
                         {QVariant::fromValue(QDBusObjectPath(session_)), _listeDBus(),
                          QString(), QVariantMap()},
                         [this, generation, garde = QPointer<RaccourcisPortail>(this)](
                             int code, const QVariantMap& resultats, const QString& erreur) {
                           if (!garde || generation != generation_) return;
                           if (code != 0) return _echec(QStringLiteral("touches"), erreur.isEmpty() ? QString::number(code) : erreur);
                           _publier(resultats.value(QStringLiteral("shortcuts")));
                         });
}

// A missing or differently typed value leaves the list empty, and an empty map is published: the
// desktop then counts as having answered, with no keys, and raccourcisAffiches falls back to the
// command lines.
void RaccourcisPortail::_publier(const QVariant& raccourcis) {
  QList<RaccourciDBus> liste;
  if (raccourcis.userType() == qMetaTypeId<QDBusArgument>()) raccourcis.value<QDBusArgument>() >> liste;
  std::map<QString, QString> declencheurs;
  for (const RaccourciDBus& r : liste) {
    const QString touches = r.proprietes.value(QStringLiteral("trigger_description")).toString();
    declencheurs[r.nom] = touches;
    journal(QStringLiteral("raccourcis: le bureau lie ") + r.nom + QStringLiteral(" à ") +
            (touches.isEmpty() ? QStringLiteral("aucune touche") : touches));
  }
  declencheursBureau().definir(std::move(declencheurs));
}

// Reached from either step on any nonzero code. From then on this object refuses registrations, as
// nothing sets disponible_ back to true.
void RaccourcisPortail::_echec(const QString& etape, const QString& erreur) {
  disponible_ = false;
  journal(QStringLiteral("raccourcis: aucun raccourci global par le portail du bureau (") + etape +
          QStringLiteral(": ") + erreur + QStringLiteral("); liez les commandes « quillax zone », « quillax plein » et « quillax fenetre » dans les "
                         "réglages du clavier du bureau"));
}

// The session comes first and the shortcut's name second; signals for another session are ignored.
void RaccourcisPortail::_surActivation(const QDBusMessage& message) {
  const QList<QVariant> arguments = message.arguments();
  if (arguments.size() < 2 || session_.isEmpty() || texteChemin(arguments.at(0)) != session_) return;
  const QString nom = arguments.at(1).toString();
  for (const Enregistre& r : raccourcis_) {
    if (r.nom.nom != nom) continue;
    // A copy: the action may unregister everything, this one included.
    const std::function<void()> action = r.action;
    action();
    // Leaves at once, because the action may have emptied the list being walked.
    return;
  }
}

// The list received replaces the published map as a whole and is not merged into it.
void RaccourcisPortail::_surChangement(const QDBusMessage& message) {
  const QList<QVariant> arguments = message.arguments();
  if (arguments.size() < 2 || session_.isEmpty() || texteChemin(arguments.at(0)) != session_) return;
  _publier(arguments.at(1));
}

}  // namespace quillax
