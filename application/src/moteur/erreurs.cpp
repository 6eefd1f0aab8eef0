/*
 * Words failures for the user. A network failure carries two texts: a sentence fit for the screen,
 * which descriptionReseau can choose from Qt's error code, and a technical detail that is logged
 * as the exception is built. At the other end, texteErreur turns a captured exception of any type
 * into the one string to show.
 */
#include "moteur/erreurs.hpp"

#include "noyau/journal.hpp"

namespace quillax {

namespace {

// Begins with a space because it is appended directly after a finished sentence.
const QString REESSAYER_OU_DIAGNOSTIC =
    QStringLiteral(" Réessayez; si cela se répète, relancez Quillax et joignez le diagnostic (Réglages > Diagnostic) "
                   "à votre demande d'aide.");

}  // namespace

// The base class keeps the text as UTF-8 bytes, which texteErreur decodes again with fromUtf8; the
// two must stay matched or accents break. Logging happens here, so a copy of the exception does
// not log a second time.
ErreurReseau::ErreurReseau(const QString& texte, const QString& detail)
    : std::runtime_error(texte.toStdString()), detail(detail) {
  journal(QStringLiteral("échec réseau: ") + detail);
}

// Rethrowing is how the type behind the pointer is recovered. `echec` must hold an exception,
// since rethrowing a null pointer is undefined. ApiException is caught before std::exception, its
// base: the general handler would show what(), which ApiException does not override.
QString texteErreur(std::exception_ptr echec) {
  try {
    std::rethrow_exception(echec);
  } catch (const ApiException& e) {
    return e.erreur;
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("erreur inconnue");
  }
}

QString descriptionReseau(QNetworkReply::NetworkError code) {
  switch (code) {
    case QNetworkReply::ConnectionRefusedError:
      return QStringLiteral("Le moteur de capture ne répond pas: il démarre ou redémarre peut-être. "
                            "Réessayez dans un instant; si cela dure, relancez Quillax.");
    case QNetworkReply::RemoteHostClosedError:
      return QStringLiteral("Le moteur de capture a coupé la connexion avant de répondre.") + REESSAYER_OU_DIAGNOSTIC;
    case QNetworkReply::HostNotFoundError:
      return QStringLiteral("L'adresse locale du moteur de capture est introuvable sur cette machine. "
                            "Vérifiez que l'interface réseau locale (127.0.0.1) est active, puis relancez Quillax.");
    // The client cancels a request that outlives its time limit.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
      return QStringLiteral("Le moteur de capture n'a pas répondu à temps: la machine est peut-être très chargée. "
                            "Réessayez dans un instant.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
      return QStringLiteral("Le réseau local de la machine est momentanément indisponible. Réessayez dans un instant.");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
      return QStringLiteral("Un proxy s'est interposé entre Quillax et son moteur de capture. "
                            "Exemptez 127.0.0.1 du proxy dans les réglages réseau, puis réessayez.");
    // In these cases something answered or redirected, but not in a form usable as an engine
    // answer.
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
      return QStringLiteral("Le moteur de capture a donné une réponse illisible.") + REESSAYER_OU_DIAGNOSTIC;
    // Takes the codes without a sentence of their own, including those Qt derives from an HTTP
    // status, such as ContentNotFoundError.
    default:
      return QStringLiteral("Échange impossible avec le moteur de capture.") + REESSAYER_OU_DIAGNOSTIC;
  }
}

}  // namespace quillax
