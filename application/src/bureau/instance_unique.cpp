#include "bureau/instance_unique.hpp"

#include <QCryptographicHash>
#include <QLocalSocket>
#include <QVariant>

#include "noyau/dossier_donnees.hpp"

namespace quillax {

namespace {

constexpr int ATTENTE_MS = 1000;
// The running instance answers at its next turn of the event loop; a busy one may take a while.
constexpr int ATTENTE_REPONSE_MS = 5000;
const QByteArray ACCEPTE = "ok";
const QByteArray REFUS = "refus ";
const QByteArray AVIS = "avis ";

// The notice that may follow an accepted action, read until the instance hangs up.
std::optional<QString> lireAvis(QLocalSocket& socket) {
  std::optional<QString> avis;
  auto lire = [&] {
    while (socket.canReadLine()) {
      const QByteArray ligne = socket.readLine().trimmed();
      if (ligne.startsWith(AVIS)) avis = QString::fromUtf8(ligne.mid(AVIS.size()));
    }
  };
  do {
    lire();
  } while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(ATTENTE_REPONSE_MS));
  lire();
  return avis;
}

}  // namespace

InstanceUnique::InstanceUnique(QString nom, QObject* parent) : QObject(parent), nom_(std::move(nom)) {
  serveur_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&serveur_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* client = serveur_.nextPendingConnection()) _lire(client);
  });
}

void InstanceUnique::_lire(QLocalSocket* client) {
  // An action comes as one line and is answered; a launch that only hangs up wakes us.
  connect(client, &QLocalSocket::readyRead, this, [this, client] {
    if (client->property("traite").toBool()) return;
    if (client->bytesAvailable() > TAILLE_MAX_MESSAGE) {
      client->setProperty("traite", true);
      client->abort();
      return;
    }
    if (!client->canReadLine()) return;
    client->setProperty("traite", true);
    _repondre(client, QString::fromUtf8(client->readLine()).trimmed());
  });
  connect(client, &QLocalSocket::disconnected, this, [this, client] {
    client->deleteLater();
    if (client->property("traite").toBool()) return;
    // Hung up before a whole line: only nothing at all means "wake up".
    if (client->readAll().trimmed().isEmpty()) emit reveil();
  });
  if (client->state() != QLocalSocket::ConnectedState) emit client->disconnected();
}

void InstanceUnique::_repondre(QLocalSocket* client, const QString& message) {
  if (message.isEmpty()) {
    emit reveil();
    client->disconnectFromServer();
    return;
  }
  const std::optional<QString> refus = juge_ ? juge_(message) : std::nullopt;
  client->write(refus ? REFUS + refus->toUtf8() + '\n' : ACCEPTE + '\n');
  client->flush();
  if (refus || !avis_) {
    client->disconnectFromServer();
    if (!refus) emit action(message);
    return;
  }
  // The action starts at once; the launch waits only for what there is to say about it.
  Tache<std::optional<QString>> avis = avis_(message);
  emit action(message);
  _avertir(client, std::move(avis));
}

Tache<void> InstanceUnique::_avertir(QPointer<QLocalSocket> client, Tache<std::optional<QString>> avis) {
  std::optional<QString> texte;
  try {
    texte = co_await avis;
  } catch (...) {
  }
  if (!client) co_return;
  if (texte) {
    client->write(AVIS + QString(*texte).replace('\n', ' ').toUtf8() + '\n');
    client->flush();
  }
  client->disconnectFromServer();
}

std::optional<Lancement> transmettre(const QString& nom, const QString& action) {
  QLocalSocket socket;
  socket.connectToServer(nom);
  if (!socket.waitForConnected(ATTENTE_MS)) return std::nullopt;
  Lancement lancement;
  // Without an action, hanging up is the whole message.
  if (!action.isEmpty()) {
    socket.write(action.toUtf8() + '\n');
    socket.waitForBytesWritten(ATTENTE_MS);
    while (!socket.canReadLine() && socket.waitForReadyRead(ATTENTE_REPONSE_MS)) {
    }
    const QByteArray reponse = socket.canReadLine() ? socket.readLine().trimmed() : QByteArray();
    if (reponse.startsWith(REFUS))
      lancement.refus = QString::fromUtf8(reponse.mid(REFUS.size()));
    else if (reponse != ACCEPTE)
      lancement.refus = QStringLiteral("l'application en cours n'a pas répondu.");
    else
      lancement.avis = lireAvis(socket);
  }
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(ATTENTE_MS);
  return lancement;
}

Lancement InstanceUnique::devenirPremiere(const QString& action) {
  if (auto autre = transmettre(nom_, action)) return *autre;
  if (serveur_.listen(nom_)) return {true, std::nullopt};
  // Two launches at once: the other one may have just begun to listen.
  if (auto autre = transmettre(nom_, action)) return *autre;
  // A socket left by an instance that was killed. Should listening still fail, the
  // application runs all the same, only without being woken up.
  QLocalServer::removeServer(nom_);
  serveur_.listen(nom_);
  return {true, std::nullopt};
}

QString nomInstance() {
  const QByteArray empreinte = QCryptographicHash::hash(dossierDonnees().toUtf8(), QCryptographicHash::Sha256);
  return QStringLiteral("quillax-") + QString::fromLatin1(empreinte.toHex().left(16));
}

}  // namespace quillax
