#pragma once

#include <QNetworkReply>
#include <QString>
#include <exception>
#include <optional>
#include <stdexcept>

namespace quillax {

// An engine error answer: the message to show, and the HTTP status when there is one.
// It has no text of its own: what a screen shows is `erreur`.
class ApiException : public std::exception {
 public:
  ApiException(QString erreur, std::optional<int> statut) : erreur(std::move(erreur)), statut(statut) {}
  QString erreur;
  std::optional<int> statut;
};

// A failure below HTTP (nothing listening, connection reset), with the network layer's text.
class ErreurReseau : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The network layer's failure in the interface's language: the toolkit's own text is English
// for the common ones. Others keep the toolkit's text (`brute`).
QString descriptionReseau(QNetworkReply::NetworkError code, const QString& brute);

// What a screen shows for a failure: `erreur` of an engine error, else the failure's own text.
QString texteErreur(std::exception_ptr echec);

}  // namespace quillax
