#pragma once

#include "link/Routine.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

namespace corvane::RoutineRules {

// The locale of the interface's words: Spanish, in the user's own territory. Which day a week
// starts on is the user's locale's own (weekOrder).
QLocale wordsLocale();

// A routine's name made from its order: the first line's first six words, without the
// punctuation around them, at most 48 characters, first letter upper-cased. A prompt with
// nothing readable gives "Tarea programada", never an empty name.
QString autoName(const QString &prompt);

// The routine is on and knows when it runs next: only then does `nextRun` change with time.
bool hasNextRun(const Routine &routine);
// When the routine runs next, relative to `now` in words of `locale` ("mañana", "dentro de
// 5 minutos"); "En pausa" when it is paused, "Sin próxima corrida" when it is on but has no next run.
QString nextRun(const Routine &routine, const QDateTime &now, const QLocale &locale = wordsLocale());

// The sidebar's routines: folded, the first three enabled ones in display order.
QList<Routine> sidebarRoutines(const QList<Routine> &ordered, bool unfolded);
// The fold toggle's text, or none when there is no toggle.
std::optional<QString> foldText(const QList<Routine> &ordered, bool unfolded);

// "1 tarjeta guardada", "3 tarjetas guardadas".
QString archivedCount(qsizetype count);

// The week as `locale` starts it: the day numbers (0 = Sunday … 6 = Saturday) in order.
QList<int> weekOrder(const QLocale &locale = QLocale());
// The very short name of a day number in `locale`.
QString dayLetter(int day, const QLocale &locale = wordsLocale());

} // namespace corvane::RoutineRules
