/*
 * Starts the platform's address opener as a child process and turns its end into a task. Both
 * signal handlers hold copies of one promise, which share its state.
 */
#include "plateforme/reglages_systeme.hpp"

#include <QProcess>
#include <stdexcept>

namespace quillax {

QString ouvreurAdresses() {
#if defined(Q_OS_MACOS)
  return QStringLiteral("open");
#elif defined(Q_OS_WIN)
  return QStringLiteral("explorer");
#else
  return QStringLiteral("xdg-open");
#endif
}

Tache<void> ouvrirReglagesEcranSysteme() {
  // The process has no parent; the handler that settles the task also schedules its deletion.
  auto* ouvreur = new QProcess;
  ouvreur->setProgram(ouvreurAdresses());
  ouvreur->setArguments({ADRESSE_REGLAGES_ECRAN});
  ouvreur->setStandardInputFile(QProcess::nullDevice());
  ouvreur->setStandardOutputFile(QProcess::nullDevice());
  ouvreur->setStandardErrorFile(QProcess::nullDevice());
  Promesse<void> fin;
  QObject::connect(ouvreur, &QProcess::finished, ouvreur, [ouvreur, fin]() mutable {
    ouvreur->deleteLater();
    fin.tenir();
  });
  QObject::connect(ouvreur, &QProcess::errorOccurred, ouvreur, [ouvreur, fin](QProcess::ProcessError erreur) mutable {
    // A crash is also followed by finished, which settles the task; a failed start is not.
    if (erreur != QProcess::FailedToStart) return;
    const std::string texte = ouvreur->errorString().toStdString();
    ouvreur->deleteLater();
    fin.rompre(std::make_exception_ptr(std::runtime_error(texte)));
  });
  ouvreur->start();
  return fin.tache();
}

}  // namespace quillax
