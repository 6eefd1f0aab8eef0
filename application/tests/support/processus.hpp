/*
 * Looks processes up in Linux's /proc, reading the state and parent from the stat file, so that a
 * test can tell which children a program has and whether one has ended.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

namespace quillax::test {

// The living children of a process, from /proc.
inline QList<qint64> enfants(qint64 parent) {
  QList<qint64> trouves;
  for (const QString& nom : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool nombre = false;
    const qint64 pid = nom.toLongLong(&nombre);
    if (!nombre) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The process may have ended since the folder was listed.
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QString contenu = QString::fromUtf8(stat.readAll());
    // The name may itself hold spaces or ')', hence the last one: "42 (a b) S 7" gives "S", then
    // parent "7".
    const QStringList champs = contenu.mid(contenu.lastIndexOf(')') + 2).split(' ');
    if (champs.size() > 1 && champs[1].toLongLong() == parent && champs[0] != "Z") trouves << pid;
  }
  return trouves;
}

// True while the process runs (a zombie has ended).
inline bool vivant(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QString contenu = QString::fromUtf8(stat.readAll());
  return contenu.mid(contenu.lastIndexOf(')') + 2, 1) != "Z";
}

}  // namespace quillax::test
