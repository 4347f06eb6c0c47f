/*
 * Checks the wording and ordering rules that the routine lists and the editor share: naming a
 * routine from its prompt, telling when it runs next, folding the sidebar's list and ordering the
 * weekdays. The rules are plain functions of their arguments; the clock and the locale are passed
 * in, so the results do not hang on the machine's own.
 */
#include "sessions/RoutineRules.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace RoutineRules;

TEST(RoutineRules, AutoNameTakesTheFirstLinesFirstWords)
{
    // A name is the first six words of the first line, with outer punctuation dropped and the
    // first letter raised. It holds 48 characters at most: a text of 48 stays whole, while the
    // long one keeps 47 and ends with an ellipsis. Leading line breaks are skipped, but a line of
    // blanks counts as the first line and leaves no word.
    const std::vector<std::pair<QString, QString>> cases{
        {"revisa los PRs abiertos y resume qué falta\nsegunda", "Revisa los PRs abiertos y resume"},
        {"¿Qué pasó ayer en producción?", "Qué pasó ayer en producción"},
        {"haz un resumen", "Haz un resumen"},
        {"\n\n  corre los tests.", "Corre los tests"},
        {"  \ncorre", "Tarea programada"}, // the first line holds no word
        {"\r\n\u2028línea\u0085otra", "Línea"},
        {"Actualiza las dependencias desactualizadas automáticamente siempre que haya",
         "Actualiza las dependencias desactualizadas auto…"},
        {QString(48, u'a'), "A" + QString(47, u'a')},
        {"ßtraße", "SStraße"}, // full upper-case mapping
        // Nothing readable still names the routine.
        {"¿¡...!?", "Tarea programada"},
        {"   \n\t ", "Tarea programada"},
        {"", "Tarea programada"},
    };
    for (const auto &[prompt, name] : cases)
        EXPECT_EQ(autoName(prompt), name) << prompt.toStdString();
}

TEST(RoutineRules, NextRunSpeaksOfTheNextTimeInWords)
{
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    const QTimeZone zone("Europe/Madrid");
    // Ten in the morning leaves room for "later today": ten hours on is 20:00 the same day. Nine
    // the next morning is just 23 hours away yet reads "Mañana", because the calendar day decides
    // before the hours do.
    const QDateTime now(QDate(2026, 3, 10), QTime(10, 0), zone);
    Routine routine;
    routine.enabled = true;
    // Sets the routine's next run, in seconds since the epoch, and words it against the fixed now.
    const auto at = [&](QDateTime when) {
        routine.nextRun = double(when.toSecsSinceEpoch());
        return nextRun(routine, now, spanish);
    };
    EXPECT_EQ(at(now.addSecs(5 * 60)), "Dentro de 5 minutos");
    EXPECT_EQ(at(now.addSecs(3 * 3600)), "Dentro de 3 horas");
    EXPECT_EQ(at(now.addSecs(10 * 3600)), "Dentro de 10 horas"); // later today stays in hours however far off
    EXPECT_EQ(at(QDateTime(QDate(2026, 3, 11), QTime(9, 0), zone)), "Mañana");
    EXPECT_EQ(at(QDateTime(QDate(2026, 3, 12), QTime(9, 0), zone)), "Pasado mañana");
    EXPECT_EQ(at(now.addSecs(-5 * 60)), "Hace 5 minutos");
}

// A row reads "En pausa" exactly when its menu offers "Activar": when the routine is paused. An
// active routine that has no next run (a one-off that already ran) is not paused, and its menu
// rightly offers "Pausar".
TEST(RoutineRules, OnlyAPausedRoutineReadsPaused)
{
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    const QDateTime now(QDate(2026, 3, 10), QTime(10, 0), QTimeZone("Europe/Madrid"));
    // The second case is the telling one: a paused routine that still has a next run reads as
    // paused, so the switch is looked at before the time.
    const struct {
        bool enabled;
        std::optional<double> next;
        const char *reads;
    } cases[] = {{false, std::nullopt, "En pausa"},
                 {false, double(now.addSecs(3600).toSecsSinceEpoch()), "En pausa"},
                 {true, std::nullopt, "Sin próxima corrida"},
                 {true, double(now.addSecs(3600).toSecsSinceEpoch()), "Dentro de 1 hora"}};
    for (const auto &each : cases) {
        Routine routine;
        routine.enabled = each.enabled;
        routine.nextRun = each.next;
        EXPECT_EQ(nextRun(routine, now, spanish).toStdString(), each.reads)
            << (each.enabled ? "active" : "paused") << (each.next ? ", next run" : ", no next run");
    }
}

// Leaves the other fields at their defaults; the folding rules need no more than the id and the
// switch.
Routine routine(QString id, bool enabled)
{
    Routine made;
    made.id = std::move(id);
    made.enabled = enabled;
    return made;
}

TEST(RoutineRules, TheSidebarFoldsToThreeActiveRoutines)
{
    struct Case {
        int enabled;
        int paused;
        bool unfolded;
        int rows;
        std::optional<QString> toggle;
    };
    // Folded, the list shows up to three active routines and no paused one; the toggle counts what
    // is hidden. With 5 active and 2 paused, 2 + 2 are hidden, hence "Ver 4 más". Unfolded, "Ver
    // menos" appears just where folding would hide something beyond three rows: with 1 and 1 there
    // is no toggle.
    const std::vector<Case> cases{
        {5, 2, false, 3, "Ver 4 más · 2 en pausa"},
        {5, 2, true, 7, "Ver menos"},
        {1, 1, false, 1, "Ver 1 más · 1 en pausa"},
        {1, 1, true, 2, std::nullopt},
        {3, 0, false, 3, std::nullopt},
        {3, 0, true, 3, std::nullopt},
        {4, 0, false, 3, "Ver 1 más"},
        {0, 2, false, 0, "Ver 2 más · 2 en pausa"},
    };
    for (const Case &c : cases) {
        // Active routines go in ahead of paused ones, the order the two functions are given here.
        QList<Routine> ordered;
        for (int i = 0; i < c.enabled; ++i)
            ordered << routine(QStringLiteral("e%1").arg(i), true);
        for (int i = 0; i < c.paused; ++i)
            ordered << routine(QStringLiteral("p%1").arg(i), false);
        const QString label =
            QStringLiteral("%1 on, %2 paused, unfolded %3").arg(c.enabled).arg(c.paused).arg(c.unfolded);
        EXPECT_EQ(sidebarRoutines(ordered, c.unfolded).size(), c.rows) << label.toStdString();
        EXPECT_EQ(foldText(ordered, c.unfolded), c.toggle) << label.toStdString();
    }
    EXPECT_EQ(archivedCount(1), "1 tarjeta guardada");
    EXPECT_EQ(archivedCount(3), "3 tarjetas guardadas");
}

TEST(RoutineRules, TheWeekStartsWhereTheLocaleStartsIt)
{
    // Days are numbered from Sunday as 0, unlike Qt, where Sunday is 7. Spain starts on Monday, so
    // its 0 comes last.
    EXPECT_EQ(weekOrder(QLocale(QLocale::Spanish, QLocale::Spain)), (QList<int>{1, 2, 3, 4, 5, 6, 0}));
    EXPECT_EQ(weekOrder(QLocale(QLocale::English, QLocale::UnitedStates)), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(dayLetter(0, QLocale(QLocale::Spanish, QLocale::Spain)), "D");
    // Wednesday is X in Spanish, which keeps it apart from Tuesday's M.
    EXPECT_EQ(dayLetter(3, QLocale(QLocale::Spanish, QLocale::Spain)), "X");
}

} // namespace
} // namespace corvane
