/*
 * Turns failures into text for the user, from a caught exception or from a network error code.
 */
#include "erreurs.hpp"

namespace quillax {

QString texteErreur(std::exception_ptr echec) {
  try {
    // Rethrowing recovers the exception's type, so `echec` must not be null.
    std::rethrow_exception(echec);
  } catch (const ApiException& e) {
    // Caught before std::exception, its base class, whose handler would show the generic what()
    // instead of `erreur`.
    return e.erreur;
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("erreur inconnue");
  }
}

QString descriptionReseau(QNetworkReply::NetworkError code, const QString& brute) {
  switch (code) {
    case QNetworkReply::ConnectionRefusedError:
      return QStringLiteral("Connexion refusée.");
    case QNetworkReply::RemoteHostClosedError:
      return QStringLiteral("Connexion fermée avant la réponse.");
    case QNetworkReply::HostNotFoundError:
      return QStringLiteral("Hôte introuvable.");
    // The client cancels a request that outlives its time limit.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
      return QStringLiteral("Délai dépassé.");
    default:
      return brute;
  }
}

}  // namespace quillax
