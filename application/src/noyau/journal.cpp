/*
 * Writes the log one entry at a time, opening and closing the file for each. journal finds the
 * path, empties a file that has grown too large, then appends the entry.
 */
#include "noyau/journal.hpp"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "noyau/dossier_donnees.hpp"

namespace quillax {

namespace {

bool ecrire(const QString& chemin, QIODevice::OpenMode mode, const QByteArray& ligne) {
  QFile fichier(chemin);
  if (!fichier.open(mode | QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  // Unbuffered, so the count returned reflects what the system accepted.
  return fichier.write(ligne) == ligne.size();
}

// One entry, one line: line breaks inside the text (a toolkit's message, an error's detail)
// become a separator.
QByteArray surUneLigne(const QString& texte) {
  QStringList morceaux = texte.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
  return morceaux.join(QStringLiteral(" / ")).toUtf8();
}

}  // namespace

void journal(const QString& texte) noexcept {
  try {
    const QString chemin = dossierDonnees() + QStringLiteral("/app.log");
    const QByteArray moment = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")).toUtf8();
    // A missing file has size 0 and is not reset; one of exactly 262144 bytes is still appended
    // to.
    if (QFileInfo(chemin).size() > TAILLE_MAX_JOURNAL)
      ecrire(chemin, QIODevice::Truncate, moment + "  journal remis à zéro\n");
    ecrire(chemin, QIODevice::Append, moment + "  " + surUneLigne(texte) + "\n");
  } catch (...) {
  }
}

}  // namespace quillax
