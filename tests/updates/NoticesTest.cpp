#include "../store/StoreFixture.h"
#include "WidgetFinds.h"
#include "link/Format.h"
#include "platform/Defaults.h"
#include "support/PaintedTexts.h"
#include "support/TextCheck.h"
#include "support/Wait.h"
#include "ui/Accent.h"
#include "ui/AccentState.h"
#include "ui/Look.h"
#include "ui/Theme.h"
#include "updates/ColumnNotices.h"
#include "updates/Diagnostics.h"
#include "updates/LaunchNote.h"
#include "updates/LimitNotice.h"
#include "updates/NoticeParts.h"
#include "updates/SidebarNotices.h"
#include "updates/UpdateEngine.h"
#include "updates/UpdateSetup.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace corvane {

using test::drawsIn;
using test::texts;

namespace {

constexpr double now = 1'800'000'000;

Account account(const QString &label, double used, bool signedIn = true, std::optional<double> resetsAt = {})
{
    Account account;
    account.id = label;
    account.label = label;
    if (signedIn)
        account.auth = Account::Auth{true, {}, {}};
    account.limits.fiveHour = LimitWindow{used, resetsAt};
    return account;
}

} // namespace

TEST(LimitNoticeTest, SpeaksOnlyForSignedInAccountsNearALimit)
{
    using Level = LimitLook::Level;
    struct Case {
        Account account;
        std::optional<Level> level;
        const char16_t *start;
    };
    const Case cases[] = {
        {account(u"Ana"_qs, 79.9), std::nullopt, u""},
        {account(u"Ana"_qs, 80), Level::near, u"Ana: 80 % del "},
        {account(u"Ana"_qs, 94.99), Level::near, u"Ana: 94 % del "},
        {account(u"Ana"_qs, 95), Level::close, u"Ana: 95 % del "},
        {account(u"Ana"_qs, 100), Level::reached, u"Ana llegó a su "},
        {account(u"Ana"_qs, 130), Level::reached, u"Ana llegó a su "},
        {account(u"Ana"_qs, 90, false), std::nullopt, u""},
    };
    for (const Case &c : cases) {
        const std::optional<LimitLook> look = limitLook(c.account, now);
        ASSERT_EQ(look.has_value(), c.level.has_value()) << c.account.limits.fiveHour->usedPct;
        if (!look)
            continue;
        EXPECT_EQ(look->level, *c.level);
        EXPECT_TRUE(test::unmarked(look->message()).startsWith(QString::fromUtf16(c.start)))
            << look->message().toStdString();
        EXPECT_TRUE(look->message().endsWith(limitName(Account::Span::fiveHour)));
    }
    Account noAuth = account(u"Ana"_qs, 90);
    noAuth.auth.reset();
    EXPECT_FALSE(limitLook(noAuth, now));

    const std::optional<LimitLook> soon = limitLook(account(u"Ana"_qs, 90, true, now + 3 * 3600), now);
    ASSERT_FALSE(soon->resets(now).isEmpty());
    EXPECT_TRUE(soon->resets(now).at(0).isUpper());
    EXPECT_EQ(soon->resets(now).toLower(), Format::resets(now + 3 * 3600, now)->toLower());
    EXPECT_TRUE(soon->resets(now + 4 * 3600).isEmpty()) << "a past reset has no line";
    EXPECT_TRUE(limitLook(account(u"Ana"_qs, 90, true, now + 3 * 3600), now + 4 * 3600) == std::nullopt);
}

// An account's name is the runner's text: a name that looks like markup shows as it is.
TEST(LimitNoticeTest, ShowsTheAccountsNameAsItIs)
{
    const QString name = u"<b>Equipo</b>"_qs;
    const LimitNotice notice(*limitLook(account(name, 100), now));
    bool shown = false;
    for (const QLabel *label : notice.findChildren<QLabel *>()) {
        if (!test::unmarked(label->text()).startsWith(name))
            continue;
        shown = true;
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    EXPECT_TRUE(shown) << texts(notice).join(u" | ").toStdString();
}

// However long the account's name, the message keeps to two lines in the sidebar's width, and
// what it says of the limit shows whole: the name is what gives way.
TEST(LimitNoticeTest, ALongNameIsShortenedNeverTheVerdict)
{
    struct Case {
        const char16_t *name;
        double used;
        const char16_t *verdict;
    };
    const Case cases[] = {
        {u"Ana", 100, u"Ana llegó a su límite de 5 horas"},
        {u"Escuela con un nombre de cuenta muy largo que no cabe en la barra", 100, u" llegó a su límite de 5 horas"},
        {u"Trabajo del equipo de plataforma con un nombre muy largo de verdad", 96, u": 96 % del límite de 5 horas"},
        {u"Cuentadeunasolapalabrasinespaciosnicortesposiblesenningunlado", 91, u": 91 % del límite de 5 horas"},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        QWidget column;
        auto *layout = new QVBoxLayout(&column);
        auto *notice = new LimitNotice(*limitLook(account(name, c.used), now));
        layout->addWidget(notice);
        column.setFixedWidth(240);
        column.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
        // What is painted, without the spaces where lines break (or a fallback font takes over).
        test::PaintedTexts device(notice->size());
        notice->render(&device);
        const QString drawn = test::unmarked(device.texts().join(QString())).remove(u' ');
        const auto flat = [](const char16_t *text) { return QString::fromUtf16(text).remove(u' '); };
        EXPECT_TRUE(drawn.endsWith(flat(c.verdict))) << device.texts().join(u" | ").toStdString();
        EXPECT_TRUE(drawn.startsWith(flat(c.name).left(8))) << "the name keeps its start";
        EXPECT_EQ(drawn.contains(u'…'), name.size() > 3) << "only a long name is shortened";
        test::keep(column, u"updates"_qs, u"limit-long-name"_qs);
    }
}

// A name in Arabic is a run of its own in the Spanish message: the percentage and the limit
// follow it, rather than joining its direction.
TEST(LimitNoticeTest, ANameOfTheOtherDirectionLeavesTheMessageInItsOrder)
{
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    auto *notice = new LimitNotice(*limitLook(account(u"حساب الفريق"_qs, 91), now));
    layout->addWidget(notice);
    column.setFixedWidth(400);
    column.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
    test::PaintedTexts drawn(notice->size());
    notice->render(&drawn);
    EXPECT_EQ(drawn.lines().value(0), u"حساب الفريق: 91 % del límite de 5 horas"_qs)
        << drawn.lines().join(u" | ").toStdString();
}

// The renewal line moves while it is shown: "1 h" becomes "59 min" as the hour runs out, without
// a new snapshot.
TEST(LimitNoticeTest, TheRenewalLineMovesWithTheClock)
{
    LimitNotice notice(*limitLook(account(u"Ana"_qs, 90, true, secondsNow() + 3600 + 1)));
    notice.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice));
    const auto renewal = [&] {
        for (const QLabel *label : notice.findChildren<QLabel *>())
            if (label->text().startsWith(u"Se renueva"_qs))
                return label->text();
        return QString();
    };
    EXPECT_EQ(renewal(), u"Se renueva en 1 h"_qs);
    EXPECT_TRUE(test::waitUntil([&] { return renewal() == u"Se renueva en 59 min"_qs; })) << renewal().toStdString();
}

TEST(LaunchNoteTest, OffersTheNotesOfANewVersionUntilTheyAreRead)
{
    platform::Defaults::shared().setString(u"seenVersion"_qs, {});
    const QStringList notes{u"Nuevo"_qs};
    {
        LaunchNote first(u"1.2.0"_qs); // first launch ever
        EXPECT_TRUE(first.note(notes));
        ASSERT_TRUE(first.installed());
        EXPECT_EQ(first.installed()->notes, notes);
        EXPECT_EQ(platform::Defaults::shared().string(u"seenVersion"_qs), QString()); // shown again until read
        first.acknowledge();
        EXPECT_FALSE(first.installed());
    }
    EXPECT_EQ(platform::Defaults::shared().string(u"seenVersion"_qs), u"1.2.0"_qs);
    LaunchNote again(u"1.2.0"_qs);
    EXPECT_FALSE(again.note(notes));
    EXPECT_FALSE(again.installed());

    LaunchNote quiet(u"1.3.0"_qs); // newer, but nothing to tell: seen at once
    EXPECT_TRUE(quiet.note({}));
    EXPECT_EQ(platform::Defaults::shared().string(u"seenVersion"_qs), u"1.3.0"_qs);

    LaunchNote older(u"1.1.0"_qs); // a downgrade moves the mark back
    EXPECT_FALSE(older.note(notes));
    EXPECT_FALSE(older.installed());
    EXPECT_EQ(platform::Defaults::shared().string(u"seenVersion"_qs), u"1.1.0"_qs);
}

TEST(LaunchNoteTest, ReadsReleaseNotesStrictly)
{
    const QByteArray json =
        R"([{"version": "1.2", "notes": ["a"]}, {"version": "1.2.0", "notes": ["b", "c"], "x": 1}])";
    EXPECT_EQ(Novedades::notes(u"1.2.0"_qs, json), (QStringList{u"b"_qs, u"c"_qs}));
    EXPECT_EQ(Novedades::notes(u"1.2"_qs, json), QStringList{u"a"_qs}); // exact text, not version order
    EXPECT_TRUE(Novedades::notes(u"1.3"_qs, json).isEmpty());
    EXPECT_TRUE(Novedades::notes(u"1.2"_qs, R"([{"version": "1.2", "notes": ["a"]}, {"version": 3}])").isEmpty());
    EXPECT_TRUE(Novedades::notes(u"1.2"_qs, "no es json").isEmpty());
    EXPECT_FALSE(Novedades::notes(currentVersion()).isEmpty()); // the program carries its own
}

class SidebarNoticesTest : public test::StoreTest {};

// Seven accounts near their limits, named in scripts whose marks stand above and below Latin
// letters: each message is as tall as the lines it draws, so none is cut and the renewal line
// stands under them.
TEST_F(SidebarNoticesTest, EveryLimitNoticeIsAsTallAsItsLinesInAnyScript)
{
    Snapshot snapshot;
    const QStringList names{u"บัญชีงาน"_qs, u"खाता_मुख्य"_qs,   u"Trabajo"_qs, u"设计团队"_qs, u"Equipo de plataforma"_qs,
                            u"Ἀλέξης"_qs, u"حساب الفريق"_qs};
    for (qsizetype i = 0; i < names.size(); ++i)
        snapshot.accounts.append(account(names[i], 97 - double(i), true, secondsNow() + 49 * 60));
    store->apply(snapshot);
    QTemporaryDir root;
    UpdateEngine updates({}, u"0.1.0"_qs, Installation(root.path()), false);
    LaunchNote launch(u"0.1.0"_qs);
    // The sidebar's narrowest, its first width and a wider one: the messages take two lines,
    // then one.
    for (const int width : {230, 260, 340}) {
        SCOPED_TRACE(width);
        SidebarNotices column(*store, updates, launch);
        column.setFixedWidth(width);
        column.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
        test::keep(column, u"updates"_qs, u"limits-%1"_qs.arg(width));
        int messages = 0;
        for (QLabel *label : column.findChildren<QLabel *>()) {
            if (!label->text().contains(u" % del "))
                continue;
            ++messages;
            test::PaintedTexts drawn(label->size());
            label->render(&drawn);
            for (const test::PaintedTexts::Run &run : drawn.runs()) {
                EXPECT_GE(run.box.top(), -0.5) << run.text.toStdString();
                EXPECT_LE(run.box.bottom(), label->height() + 0.5) << run.text.toStdString();
            }
        }
        EXPECT_EQ(messages, names.size());
        EXPECT_TRUE(test::textsWhole(&column));
    }
}

// A limit window that renews takes its notice away as it does, without waiting for a snapshot.
TEST_F(SidebarNoticesTest, ALimitNoticeLeavesWhenItsWindowRenews)
{
    Snapshot snapshot;
    snapshot.accounts = {account(u"Trabajo"_qs, 96, true, secondsNow() + 1.5)};
    store->apply(snapshot);
    QTemporaryDir root;
    UpdateEngine updates({}, u"0.1.0"_qs, Installation(root.path()), false);
    LaunchNote launch(u"0.1.0"_qs);
    SidebarNotices column(*store, updates, launch);
    column.show();
    ASSERT_TRUE(texts(column).join(u' ').contains(u"Trabajo: 96 %"));
    EXPECT_TRUE(test::waitUntil([&] { return !texts(column).join(u' ').contains(u"Trabajo"); }));
}

TEST_F(SidebarNoticesTest, GathersWhatWantsTheUsersAttention)
{
    Snapshot snapshot;
    snapshot.accounts = {account(u"Trabajo"_qs, 96), account(u"Fuera"_qs, 99, false), account(u"Casa"_qs, 82)};
    store->apply(snapshot);
    QTemporaryDir root;
    UpdateEngine updates({}, u"0.1.0"_qs, Installation(root.path()), false);
    LaunchNote launch(u"0.1.0"_qs);
    platform::Defaults::shared().setString(u"seenVersion"_qs, {});
    launch.note({u"Lo nuevo"_qs});

    SidebarNotices column(*store, updates, launch);
    column.resize(280, column.sizeHint().height());
    const QStringList shown = texts(column);
    test::keep(column, u"updates"_qs, u"column"_qs);
    ASSERT_GE(shown.size(), 4);
    EXPECT_TRUE(shown[0].startsWith(u"Trabajo: 96 %")) << shown.join(u" | ").toStdString();
    EXPECT_TRUE(shown[1].startsWith(u"Casa: 82 %"));
    EXPECT_TRUE(shown.contains(u"Novedades de la 0.1.0"));
    EXPECT_TRUE(shown.contains(u"Instala Corvane")); // this copy cannot update itself
    EXPECT_FALSE(shown.join(u' ').contains(u"Fuera"));

    // Reading the notes removes the card from the column.
    launch.acknowledge();
    EXPECT_TRUE(test::waitUntil([&] { return !texts(column).contains(u"Novedades de la 0.1.0"); }));
    snapshot.accounts.clear();
    store->apply(snapshot);
    EXPECT_TRUE(test::waitUntil([&] { return !texts(column).join(u' ').contains(u"Trabajo"); }));
}

// A notice that joins the column fades in; those already there stay still when it is rebuilt.
TEST_F(SidebarNoticesTest, NewNoticesArriveAndTheNotesLinkToTheNews)
{
    Snapshot snapshot;
    snapshot.accounts = {account(u"Trabajo"_qs, 96)};
    store->apply(snapshot);
    QTemporaryDir root;
    UpdateEngine updates({}, u"0.1.0"_qs, Installation(root.path()), true);
    LaunchNote launch(u"0.1.0"_qs);
    const QUrl news(u"https://corvane.dev/novedades"_qs);
    SidebarNotices column(*store, updates, launch, news);
    column.resize(280, 200);
    column.show();
    EXPECT_TRUE(column.arriving().isEmpty()); // the first notices come with the window

    snapshot.accounts.append(account(u"Casa"_qs, 85));
    store->apply(snapshot);
    ASSERT_TRUE(test::waitUntil([&] { return column.arriving().size() == 1; }));
    EXPECT_TRUE(texts(*column.arriving().first()).join(u' ').startsWith(u"Casa: 85 %"));
    EXPECT_TRUE(test::waitUntil([&] { return column.arriving().isEmpty(); }));

    platform::Defaults::shared().setString(u"seenVersion"_qs, {});
    launch.note({u"Lo nuevo"_qs});
    ASSERT_TRUE(test::waitUntil([&] { return column.arriving().size() == 1; }));
    auto *card = qobject_cast<NoticeRow *>(column.arriving().first());
    ASSERT_TRUE(card);
    card->openDetail();
    for (QPushButton *button : card->detail()->findChildren<QPushButton *>())
        if (button->text() == u"Todas las novedades")
            button->click();
    EXPECT_EQ(desktop->opened, QList<QUrl>{news});
}

// The column under a sidebar's tree: a snapshot that changes what the tree lists, and no
// notice, leaves every notice where it stood, whole and apart, with nothing of the column
// shrinking away under them.
TEST_F(SidebarNoticesTest, ASnapshotOfOtherThingsLeavesTheNoticesWhereTheyStand)
{
    QTemporaryDir root;
    UpdateEngine updates({}, u"0.1.0"_qs, Installation(root.path()), false);
    platform::Defaults::shared().setString(u"seenVersion"_qs, {});
    LaunchNote launch(u"0.1.0"_qs);
    launch.note({u"Lo nuevo"_qs});
    QWidget sidebar;
    auto *column = new QVBoxLayout(&sidebar);
    column->addStretch(1);
    auto *notices = new SidebarNotices(*store, updates, launch);
    column->addWidget(notices);
    sidebar.resize(280, 500);
    sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    const auto rows = [&] { return notices->findChildren<NoticeRow *>(); };
    ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 2 && notices->arriving().isEmpty(); }));
    const QRect standing = notices->geometry();

    Snapshot snapshot;
    for (int i = 0; i < 3; ++i) {
        snapshot.agents.append(test::agent(u"a%1"_qs.arg(i), Status::working));
        store->apply(snapshot);
        // Each turn of the event loop, as the window would paint it.
        for (int turn = 0; turn < 20; ++turn) {
            QCoreApplication::processEvents();
            EXPECT_EQ(notices->geometry(), standing) << "turn " << turn;
            QList<QRect> shown;
            for (const NoticeRow *row : rows())
                if (row->isVisible())
                    shown.append(row->geometry());
            ASSERT_EQ(shown.size(), 2) << "turn " << turn;
            EXPECT_FALSE(shown[0].intersects(shown[1])) << "turn " << turn;
            EXPECT_TRUE(notices->rect().contains(shown[0]) && notices->rect().contains(shown[1])) << "turn " << turn;
            QThread::msleep(10);
        }
    }
}

// The notices read the accounts, the notes of the version just installed, the runner's version and
// where this copy runs: a snapshot that changes none of them (a renamed agent) leaves every notice
// the same widget and the column without a new layout, and one account's change remakes its notice
// alone.
TEST_F(SidebarNoticesTest, OnlyAChangeOfWhatANoticeShowsRemakesIt)
{
    Snapshot snapshot;
    snapshot.accounts = {account(u"Trabajo"_qs, 96), account(u"Casa"_qs, 82)};
    snapshot.agents = {test::agent(u"a1"_qs, Status::working)};
    store->apply(snapshot);
    QTemporaryDir root;
    UpdateEngine updates({}, u"0.1.0"_qs, Installation(root.path()), false);
    platform::Defaults::shared().setString(u"seenVersion"_qs, {});
    LaunchNote launch(u"0.1.0"_qs);
    launch.note({u"Lo nuevo"_qs});
    SidebarNotices column(*store, updates, launch);
    column.resize(280, 400);
    column.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
    ASSERT_TRUE(test::waitUntil([&] { return column.arriving().isEmpty(); }));
    // The notices by the first words they show.
    const auto notices = [&] {
        std::map<std::string, QPointer<QWidget>> found;
        for (QWidget *notice : column.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (notice->isVisible() && !texts(*notice).isEmpty())
                found[texts(*notice).first().left(12).toStdString()] = notice;
        return found;
    };
    const auto before = notices();
    ASSERT_EQ(before.size(), 4u) << "two accounts, the notes and the copy's place";
    struct Layouts : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize;
            return false;
        }
    } layouts;
    column.installEventFilter(&layouts);

    for (int turn = 0; turn < 3; ++turn) {
        snapshot.agents[0].name = u"otro nombre %1"_qs.arg(turn);
        store->apply(snapshot);
        test::runPast(std::chrono::milliseconds(30));
    }
    EXPECT_EQ(notices(), before);
    EXPECT_EQ(layouts.count, 0) << "the column laid itself out again";

    snapshot.accounts[1] = account(u"Casa"_qs, 90);
    store->apply(snapshot);
    ASSERT_TRUE(test::waitUntil([&] { return notices().contains("Casa: 90 % d"); }));
    auto after = notices();
    after.erase("Casa: 90 % d");
    auto unchanged = before;
    unchanged.erase("Casa: 82 % d");
    EXPECT_EQ(after, unchanged);
}

// One notice per state: checking from a copy that cannot update itself says so once, in the
// update notice, not again beside it.
TEST_F(SidebarNoticesTest, ACheckWhereNothingCanInstallSaysSoOnce)
{
    QTemporaryDir root;
    UpdateEngine updates({}, u"0.1.0"_qs, Installation(root.path()), false);
    LaunchNote launch(u"0.1.0"_qs);
    SidebarNotices column(*store, updates, launch);
    column.resize(280, 300);
    column.show();
    EXPECT_TRUE(texts(column).contains(u"Instala Corvane"));
    updates.check();
    ASSERT_EQ(updates.phase().kind, UpdatePhase::Kind::failed);
    EXPECT_TRUE(test::waitUntil([&] { return !texts(column).contains(u"Instala Corvane"); }))
        << texts(column).join(u" | ").toStdString();
    EXPECT_TRUE(texts(column).join(u' ').contains(u"no puede actualizarse desde esta ubicación"));
}

// A notice's grey second line follows the look: made in the light look, it turns light grey on
// the dark look's ground.
TEST(ColumnNoticesTest, ASecondLineFollowsTheLook)
{
    Look::shared().apply(Look::Choice::light);
    std::unique_ptr<NoticeRow> notice(misplacedNotice());
    notice->resize(300, 42);
    notice->show();
    Look::shared().apply(Look::Choice::dark);
    QCoreApplication::processEvents();
    QLabel *line = nullptr;
    for (QLabel *label : notice->findChildren<QLabel *>())
        if (label->text() == u"Desde aquí no puede actualizarse")
            line = label;
    ASSERT_TRUE(line);
    const QColor ink = line->palette().color(QPalette::WindowText);
    EXPECT_EQ(ink, BUI::text3.resolve(true));
    EXPECT_GT(ink.lightness() - line->palette().color(QPalette::Window).lightness(), 80) << "it stands out";
    Look::shared().apply(Look::Choice::system);
}

// In a column narrower than its lines, a notice cuts them with "…" instead of clipping them.
TEST(ColumnNoticesTest, ANarrowColumnCutsANoticesLinesWithAnEllipsis)
{
    std::unique_ptr<NoticeRow> notice(misplacedNotice());
    notice->resize(120, 42);
    notice->show();
    QCoreApplication::processEvents();
    int cut = 0;
    for (QLabel *label : notice->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << label->text().toStdString();
        cut += label->text().endsWith(u'…');
    }
    EXPECT_EQ(cut, 2);
}

// The marks in the accent take a new accent at once: the unread dot of what is new and the
// symbol of a notice.
TEST(ColumnNoticesTest, TheMarksInTheAccentTakeANewAccent)
{
    AccentState::shared().setAccent(Accent::blue);
    std::unique_ptr<NoticeRow> installed(installedCard(Release{u"1.2.0"_qs, {}}, [] {}));
    std::unique_ptr<NoticeRow> misplaced(misplacedNotice());
    const auto inAccent = [](const NoticeRow &row, Accent accent) { return drawsIn(row, tones(accent).c500); };
    EXPECT_TRUE(inAccent(*installed, Accent::blue));
    EXPECT_TRUE(inAccent(*misplaced, Accent::blue));
    AccentState::shared().setAccent(Accent::pink);
    EXPECT_TRUE(inAccent(*installed, Accent::pink));
    EXPECT_TRUE(inAccent(*misplaced, Accent::pink));
    AccentState::shared().setAccent(Accent::blue);
}

// A detail is as tall as what it holds: no band of empty room spread between its lines.
TEST(ColumnNoticesTest, ADetailIsExactlyAsTallAsItsContent)
{
    const std::pair<const char *, std::function<NoticeRow *()>> notices[] = {
        {"location", [] { return misplacedNotice(); }},
        {"server", [] { return serverBehindNotice(u"1.2.0"_qs, [] {}); }},
    };
    for (const auto &[name, make] : notices) {
        std::unique_ptr<NoticeRow> notice(make());
        notice->openDetail();
        QFrame *detail = notice->detail();
        ASSERT_TRUE(detail) << name;
        QCoreApplication::processEvents();
        EXPECT_EQ(detail->height(), detail->heightForWidth(detail->width())) << name;
        for (const QLabel *label : detail->findChildren<QLabel *>())
            if (label->wordWrap()) {
                EXPECT_EQ(label->height(), label->heightForWidth(label->width()))
                    << name << ": " << label->text().toStdString();
            }
    }
}

TEST(ColumnNoticesTest, TheServerNoticeCopiesTheCommandAndCanBeSilenced)
{
    int quieted = 0;
    std::unique_ptr<NoticeRow> notice(serverBehindNotice(u"1.2.0"_qs, [&] { ++quieted; }));
    EXPECT_TRUE(texts(*notice).contains(u"Tu servidor va en 1.2.0"));
    EXPECT_TRUE(texts(*std::unique_ptr<NoticeRow>(serverBehindNotice({}, [] {}))).contains(u"Tu servidor va atrasado"));
    notice->openDetail();
    test::keep(*notice->detail(), u"updates"_qs, u"server-detail"_qs);
    QPushButton *copy = nullptr;
    QPushButton *later = nullptr;
    for (QPushButton *button : notice->detail()->findChildren<QPushButton *>())
        (button->text() == u"Copiar" ? copy : later) = button;
    ASSERT_TRUE(copy && later);
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"docker compose pull && docker compose up -d");
    EXPECT_EQ(copy->text(), u"Copiado");
    // The notice remembers the copy while it stays: its detail opened again still says so.
    notice->detail()->close();
    notice->openDetail();
    EXPECT_TRUE(test::button(*notice->detail(), u"Copiado"_qs));
    later = test::button(*notice->detail(), u"Ahora no"_qs);
    ASSERT_TRUE(later);
    later->click();
    EXPECT_EQ(quieted, 1);
}

} // namespace corvane

namespace corvane {

using DiagnosticsTest = test::StoreTest;

TEST_F(DiagnosticsTest, ReportsVersionsSystemAndCountsOnly)
{
    EXPECT_EQ(Diagnostics::processor(u"processor\t: 0\nmodel name\t: AMD Ryzen 7 5800X 8-Core Processor\n"_qs),
              u"AMD Ryzen 7 5800X 8-Core Processor");
    EXPECT_EQ(Diagnostics::processor(u"Hardware\t: BCM2835\nModel\t\t: Raspberry Pi 4 Model B\n"_qs),
              u"Raspberry Pi 4 Model B");
    EXPECT_EQ(Diagnostics::processor(u"flags: fpu\n"_qs), QString());

    Snapshot snapshot;
    snapshot.runnerVersion = u"2.4.1"_qs;
    snapshot.accounts = {Account{}, Account{}};
    snapshot.agents = {Agent{}};
    store->apply(snapshot);
    const QStringList lines = Diagnostics::report(
                                  *store, {u"Debian GNU/Linux 12 (bookworm)"_qs, u"model name : Xeon\n"_qs, true})
                                  .split(u'\n');
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], QStringLiteral("Corvane %1 (%2)").arg(currentVersion(), currentBuild()));
    EXPECT_EQ(lines[1], u"Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(lines[2], u"Xeon");
    EXPECT_EQ(lines[4], u"Motor: 2.4.1");
    EXPECT_EQ(lines[5], u"Claude Code: sin dato");
    EXPECT_EQ(lines[6], u"Agentes: 1");
    EXPECT_EQ(lines[7], u"Cuentas: 2");
    EXPECT_EQ(lines[8], u"Actualizaciones automáticas: sí");

    // This computer's report tells the user's choice, whether or not this copy can update.
    for (const bool automatic : {true, false}) {
        store->defaults().setBoolean(u"updateAutomatic"_qs, automatic);
        EXPECT_EQ(Diagnostics::report(*store).split(u'\n').value(8),
                  automatic ? u"Actualizaciones automáticas: sí" : u"Actualizaciones automáticas: no");
    }
}

} // namespace corvane
