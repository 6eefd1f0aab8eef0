#pragma once

#include <QDateTime>
#include <QString>

namespace quillax {

// A capture's creation date as the cards show it, both times in local time: "aujourd'hui
// 09:05", "hier 09:05", "3 mars 14:07", or with the year when it is not the current one.
QString dateLisible(const QDateTime& date, const QDateTime& maintenant = QDateTime::currentDateTime());

}  // namespace quillax
