#include "instance_unique.hpp"

#include <QCryptographicHash>
#include <QLocalSocket>
#include <QVariant>

#include "dossier_donnees.hpp"

namespace quillax {

namespace {

constexpr int ATTENTE_MS = 1000;

}  // namespace

InstanceUnique::InstanceUnique(QString nom, QObject* parent) : QObject(parent), nom_(std::move(nom)) {
  serveur_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&serveur_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* client = serveur_.nextPendingConnection()) _lire(client);
  });
}

void InstanceUnique::_lire(QLocalSocket* client) {
  // The message is whatever came before the other launch hung up.
  connect(client, &QLocalSocket::disconnected, this, [this, client] {
    const QByteArray recu = client->readAll();
    client->deleteLater();
    if (client->property("trop").toBool() || recu.size() > TAILLE_MAX_MESSAGE) return;
    const QString message = QString::fromUtf8(recu).trimmed();
    if (message.isEmpty())
      emit reveil();
    else
      emit action(message);
  });
  connect(client, &QLocalSocket::readyRead, this, [client] {
    if (client->bytesAvailable() <= TAILLE_MAX_MESSAGE) return;
    client->setProperty("trop", true);
    client->abort();
  });
  if (client->state() != QLocalSocket::ConnectedState) emit client->disconnected();
}

bool InstanceUnique::reveillerAutre(const QString& action) {
  QLocalSocket socket;
  socket.connectToServer(nom_);
  if (!socket.waitForConnected(ATTENTE_MS)) return false;
  if (!action.isEmpty()) {
    socket.write(action.toUtf8() + '\n');
    socket.waitForBytesWritten(ATTENTE_MS);
  }
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(ATTENTE_MS);
  return true;
}

bool InstanceUnique::devenirPremiere(const QString& action) {
  if (reveillerAutre(action)) return false;
  if (serveur_.listen(nom_)) return true;
  // Two launches at once: the other one may have just begun to listen.
  if (reveillerAutre(action)) return false;
  // A socket left by an instance that was killed. Should listening still fail, the
  // application runs all the same, only without being woken up.
  QLocalServer::removeServer(nom_);
  serveur_.listen(nom_);
  return true;
}

QString nomInstance() {
  const QByteArray empreinte = QCryptographicHash::hash(dossierDonnees().toUtf8(), QCryptographicHash::Sha256);
  return QStringLiteral("quillax-") + QString::fromLatin1(empreinte.toHex().left(16));
}

}  // namespace quillax
