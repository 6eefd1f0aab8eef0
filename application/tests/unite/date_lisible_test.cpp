// The cards' dates: today, yesterday across midnight and a month's end, this year, earlier.
#include <gtest/gtest.h>

#include "ecrans/galerie/date_lisible.hpp"

namespace quillax {
namespace {

// Without an explicit time zone, QDateTime takes these values as local time.
QDateTime local(int annee, int mois, int jour, int heure, int minute) {
  return QDateTime(QDate(annee, mois, jour), QTime(heure, minute));
}

TEST(DateLisible, SelonLeJour) {
  struct Cas {
    const char* nom;
    QDateTime date;
    QDateTime maintenant;
    const char* attendu;
  };
  // "Hier" goes by the calendar, not by elapsed time: 23:59 seen at 00:01 is yesterday after two
  // minutes. The calendar also decides across a month's or a year's end. A future date gets no
  // special wording and falls back to day and month.
  const Cas cas[] = {
      {"aujourd'hui", local(2026, 3, 3, 9, 5), local(2026, 3, 3, 18, 0), "aujourd'hui 09:05"},
      {"aujourd'hui à minuit", local(2026, 3, 3, 0, 0), local(2026, 3, 3, 23, 59), "aujourd'hui 00:00"},
      {"hier juste avant minuit", local(2026, 3, 2, 23, 59), local(2026, 3, 3, 0, 1), "hier 23:59"},
      {"hier au changement de mois", local(2026, 2, 28, 9, 5), local(2026, 3, 1, 8, 0), "hier 09:05"},
      {"hier au changement d'année", local(2025, 12, 31, 22, 30), local(2026, 1, 1, 0, 10), "hier 22:30"},
      {"avant-hier", local(2026, 3, 1, 14, 7), local(2026, 3, 3, 10, 0), "1 mars 14:07"},
      {"cette année", local(2026, 8, 15, 7, 0), local(2026, 12, 14, 10, 0), "15 août 07:00"},
      {"une autre année", local(2024, 12, 28, 23, 59), local(2026, 3, 3, 10, 0), "28 déc. 2024 23:59"},
      {"dans l'avenir", local(2026, 3, 5, 10, 0), local(2026, 3, 3, 10, 0), "5 mars 10:00"},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(dateLisible(c.date, c.maintenant).toStdString(), c.attendu) << c.nom;
}

TEST(DateLisible, NomsCourtsDesMois) {
  const char* noms[] = {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."};
  // The present is fixed on 31 December, so the tenth of each month lies in the same year and is
  // neither today nor yesterday.
  for (int mois = 1; mois <= 12; ++mois)
    EXPECT_EQ(dateLisible(local(2026, mois, 10, 12, 0), local(2026, 12, 31, 12, 0)),
              QStringLiteral("10 %1 12:00").arg(QString::fromUtf8(noms[mois - 1])));
}

TEST(DateLisible, HeureUniverselleLueEnHeureLocale) {
  // The same instant, expressed in UTC. It has to be converted back before the day is chosen and
  // the hour written, or both could be off by the zone's offset.
  const QDateTime utc = local(2026, 3, 3, 9, 5).toUTC();
  EXPECT_EQ(dateLisible(utc, local(2026, 3, 3, 18, 0)), QStringLiteral("aujourd'hui 09:05"));
}

}  // namespace
}  // namespace quillax
