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

// A failure below HTTP (nothing listening, connection reset): its text is a French sentence
// for the user; the technical detail goes to the log when it is raised, and so to the
// diagnostic report.
class ErreurReseau : public std::runtime_error {
 public:
  ErreurReseau(const QString& texte, const QString& detail);
  QString detail;
};

// What the user reads for a network failure: a French sentence that says what to do, never
// the toolkit's English text.
QString descriptionReseau(QNetworkReply::NetworkError code);

// What a screen shows for a failure: `erreur` of an engine error, else the failure's own text.
QString texteErreur(std::exception_ptr echec);

}  // namespace quillax
