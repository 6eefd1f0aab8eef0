#include "ecrans/galerie/date_lisible.hpp"

#include <array>

namespace quillax {

QString dateLisible(const QDateTime& date, const QDateTime& maintenant) {
  static const std::array<const char*, 12> mois = {"janv.", "févr.", "mars", "avr.", "mai",  "juin",
                                                   "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
  const QDateTime locale = date.toLocalTime();
  const QDate jour = locale.date();
  const QDate aujourdhui = maintenant.toLocalTime().date();
  const QString heure = locale.toString(QStringLiteral("HH:mm"));
  if (jour == aujourdhui) return QStringLiteral("aujourd'hui ") + heure;
  // Midnights 24 hours apart, not calendar days: across a change to summer time the day
  // before is 23 or 25 hours away and reads as a date.
  const QDateTime minuitJour = jour.startOfDay();
  const QDateTime minuitAujourdhui = aujourdhui.startOfDay();
  if (minuitJour.secsTo(minuitAujourdhui) == 24 * 3600) return QStringLiteral("hier ") + heure;
  QString texte = QString::number(jour.day()) + ' ' + QString::fromUtf8(mois[jour.month() - 1]);
  if (jour.year() != aujourdhui.year()) texte += ' ' + QString::number(jour.year());
  return texte + ' ' + heure;
}

}  // namespace quillax
