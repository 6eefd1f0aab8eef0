#include "noyau/journal.hpp"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "noyau/dossier_donnees.hpp"

namespace quillax {

namespace {

bool ecrire(const QString& chemin, QIODevice::OpenMode mode, const QByteArray& ligne) {
  QFile fichier(chemin);
  if (!fichier.open(mode | QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  return fichier.write(ligne) == ligne.size();
}

}  // namespace

void journal(const QString& texte) noexcept {
  try {
    const QString chemin = dossierDonnees() + QStringLiteral("/app.log");
    const QByteArray moment = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")).toUtf8();
    if (QFileInfo(chemin).size() > TAILLE_MAX_JOURNAL)
      ecrire(chemin, QIODevice::Truncate, moment + "  journal remis à zéro\n");
    ecrire(chemin, QIODevice::Append, moment + "  " + texte.toUtf8() + "\n");
  } catch (...) {
  }
}

}  // namespace quillax
