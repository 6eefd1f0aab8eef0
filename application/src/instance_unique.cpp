#include "instance_unique.hpp"

#include <QCryptographicHash>
#include <QLocalSocket>

#include "dossier_donnees.hpp"

namespace quillax {

namespace {

constexpr int ATTENTE_MS = 1000;

}  // namespace

InstanceUnique::InstanceUnique(QString nom, QObject* parent) : QObject(parent), nom_(std::move(nom)) {
  serveur_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&serveur_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* client = serveur_.nextPendingConnection()) {
      client->disconnectFromServer();
      client->deleteLater();
      emit reveil();
    }
  });
}

bool InstanceUnique::reveillerAutre() {
  QLocalSocket socket;
  socket.connectToServer(nom_);
  if (!socket.waitForConnected(ATTENTE_MS)) return false;
  socket.disconnectFromServer();
  return true;
}

bool InstanceUnique::devenirPremiere() {
  if (reveillerAutre()) return false;
  if (serveur_.listen(nom_)) return true;
  // Two launches at once: the other one may have just begun to listen.
  if (reveillerAutre()) return false;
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
