#include "updates/UpdateNotice.h"
#include "UpdateFixture.h"
#include "WidgetFinds.h"
#include "support/PaintedTexts.h"
#include "support/TextCheck.h"
#include "ui/Accent.h"
#include "ui/AccentState.h"
#include "ui/WrappedText.h"
#include "ui/ZozevClock.h"
#include "updates/NoticeLook.h"
#include "updates/NoticeParts.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

Release release(bool critical = false)
{
    return {u"0.3.0"_qs, {u"Una línea"_qs}, critical};
}

} // namespace

TEST(NoticeLookTest, ShowsEachPhaseItsOwnWay)
{
    using Shape = NoticeLook::Shape;
    using Tint = NoticeLook::Tint;
    struct Case {
        UpdatePhase phase;
        Shape shape;
        Tint tint;
        const char16_t *title;
        const char16_t *subtitle;
    };
    const Case cases[] = {
        {UpdatePhase::idle(), Shape::none, Tint::secondary, u"", u""},
        {{Kind::checking, {}, {}, {}}, Shape::line, Tint::secondary, u"Buscando actualizaciones…", u""},
        {{Kind::upToDate, {}, {}, {}}, Shape::line, Tint::ready, u"Tienes la versión más reciente", u""},
        {UpdatePhase::of(Kind::available, release()), Shape::row, Tint::accent, u"Corvane 0.3.0 disponible",
         u"Ver qué trae"},
        {UpdatePhase::of(Kind::downloading, release()), Shape::download, Tint::secondary, u"Descargando Corvane 0.3.0",
         u""},
        {UpdatePhase::of(Kind::verifying, release()), Shape::line, Tint::secondary, u"Verificando Corvane 0.3.0…", u""},
        {UpdatePhase::of(Kind::ready, release()), Shape::row, Tint::accent, u"Corvane 0.3.0 lista",
         u"Se usa cuando reinicies"},
        {UpdatePhase::of(Kind::ready, release(true)), Shape::row, Tint::danger, u"Corvane 0.3.0 lista",
         u"Corrige un error importante"},
        {UpdatePhase::of(Kind::restarting, release()), Shape::line, Tint::secondary, u"Instalando Corvane 0.3.0…", u""},
        {UpdatePhase::failed(u"Sin red"_qs), Shape::line, Tint::danger, u"Sin red", u""},
    };
    for (const Case &c : cases) {
        const NoticeLook look = noticeLook(c.phase);
        EXPECT_EQ(look.shape, c.shape) << int(c.phase.kind);
        EXPECT_EQ(look.tint, c.tint) << int(c.phase.kind);
        EXPECT_EQ(look.title, QString::fromUtf16(c.title));
        EXPECT_EQ(look.subtitle, QString::fromUtf16(c.subtitle));
    }
    // The download bar is empty, not busy, before the length is known, and never overfull.
    UpdatePhase downloading = UpdatePhase::of(Kind::downloading, release());
    EXPECT_EQ(noticeLook(downloading).progress, 0.0);
    EXPECT_FALSE(noticeLook(downloading).busy);
    downloading.fraction = 1.0;
    EXPECT_EQ(noticeLook(downloading).progress, 1.0);

    EXPECT_EQ(restartStops(0), QString());
    EXPECT_EQ(restartStops(1), u"Reiniciar detiene 1 agente. Después podrás reanudarlo.");
    EXPECT_EQ(restartStops(3), u"Reiniciar detiene 3 agentes. Después podrás reanudarlos.");
}

using UpdateNoticeTest = UpdateFixture;

// The notice as the user meets it: an update offered, downloaded from its detail, then ready.
TEST_F(UpdateNoticeTest, LeadsFromAnOfferToAReadyUpdate)
{
    serveFeed(item(u"0.3.0"_qs, test::releaseArchive(u"0.3.0"_qs)));
    UpdateEngine &updates = engine();
    int whatsNew = 0;
    UpdateNotice::Host host;
    host.activeNow = [] { return 2; };
    host.openWhatsNew = [&] { ++whatsNew; };
    UpdateNotice notice(updates, host); // shows itself once there is something to show
    notice.resize(260, 48);
    EXPECT_TRUE(notice.isHidden());

    // Found in the background: the row shows and opens its detail when clicked.
    updates.check(false);
    ASSERT_TRUE(settled(updates, {Kind::available}));
    EXPECT_FALSE(notice.isHidden());
    test::keep(notice, u"updates"_qs, u"available"_qs);
    EXPECT_FALSE(notice.detail());
    QTest::mouseClick(&notice, Qt::LeftButton);
    ASSERT_TRUE(notice.detail());
    test::keep(*notice.detail(), u"updates"_qs, u"available-detail"_qs);
    // Downloaded, the update is installed at once and runs from the next start.
    bool tellsWhen = false;
    for (QLabel *label : notice.detail()->findChildren<QLabel *>())
        tellsWhen |= label->text() == u"La descargas ahora y la usarás la próxima vez que abras Corvane.";
    EXPECT_TRUE(tellsWhen);
    for (QPushButton *button : notice.detail()->findChildren<QPushButton *>())
        if (button->text() == u"Novedades")
            button->click();
    EXPECT_EQ(whatsNew, 1);
    QPushButton *download = nullptr;
    for (QPushButton *button : notice.detail()->findChildren<QPushButton *>())
        if (button->text() == u"Descargar")
            download = button;
    ASSERT_TRUE(download);
    download->click();
    ASSERT_TRUE(settled(updates, {Kind::ready, Kind::failed}));
    ASSERT_EQ(updates.phase().kind, Kind::ready);
    test::keep(notice, u"updates"_qs, u"ready"_qs);
    ASSERT_TRUE(notice.detail()); // the download was the user's: its end is shown
    bool countsAgents = false;
    for (QLabel *label : notice.detail()->findChildren<QLabel *>())
        countsAgents |= label->text() == u"Reiniciar detiene 2 agentes. Después podrás reanudarlos.";
    EXPECT_TRUE(countsAgents);
    test::keep(*notice.detail(), u"updates"_qs, u"ready-detail"_qs);
}

// Notes of any length and script read whole within the detail's width: a word longer than a line
// breaks where it must, so the other notes keep to the popover, and a note in Arabic starts
// beside its dot.
TEST_F(UpdateNoticeTest, NotesOfAnyLengthAndScriptReadWhole)
{
    const QString address = u"https://example.com/"_qs + QString(100, u'x');
    ASSERT_EQ(address.size(), 120);
    const QString arabic = u"تحسينات في السرعة والاستقرار"_qs;
    QByteArray offer = item(u"0.3.0"_qs, test::releaseArchive(u"0.3.0"_qs));
    // The notes are no part of what is signed.
    offer.replace("<corvane:note>Novedad</corvane:note>",
                  "<corvane:note>Se lee en " + address.toUtf8() + "</corvane:note><corvane:note>" + arabic.toUtf8()
                      + "</corvane:note><corvane:note>Una novedad corta</corvane:note>");
    serveFeed(offer);
    UpdateEngine &updates = engine();
    UpdateNotice notice(updates, UpdateNotice::Host{});
    notice.resize(260, 48);
    updates.check(false);
    ASSERT_TRUE(settled(updates, {Kind::available}));
    QTest::mouseClick(&notice, Qt::LeftButton);
    ASSERT_TRUE(notice.detail());
    QWidget *detail = notice.detail()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(detail));
    test::keep(*detail, u"updates"_qs, u"notes-any-script"_qs);
    EXPECT_TRUE(test::textsWhole(detail));
    for (WrappedText *note : detail->findChildren<WrappedText *>()) {
        SCOPED_TRACE(note->text().toStdString());
        const QRect shown(note->mapTo(detail, QPoint()), note->size());
        EXPECT_LE(shown.right(), detail->width()) << "the note runs past the popover's edge";
        test::PaintedTexts painted(note->size());
        note->render(&painted);
        ASSERT_FALSE(painted.runs().isEmpty()) << "drawn as nothing";
        EXPECT_LT(painted.runs().first().box.left(), 2) << "the note starts beside its dot";
    }
}

// An offered update's symbol is in the accent, and in a new accent at once.
TEST_F(UpdateNoticeTest, TheOffersSymbolTakesANewAccent)
{
    AccentState::shared().setAccent(Accent::blue);
    serveFeed(item(u"0.3.0"_qs, test::releaseArchive(u"0.3.0"_qs)));
    UpdateEngine &updates = engine();
    UpdateNotice notice(updates, UpdateNotice::Host{});
    updates.check(false);
    ASSERT_TRUE(settled(updates, {Kind::available}));
    EXPECT_TRUE(test::drawsIn(notice, tones(Accent::blue).c500));
    AccentState::shared().setAccent(Accent::teal);
    EXPECT_TRUE(test::drawsIn(notice, tones(Accent::teal).c500));
    AccentState::shared().setAccent(Accent::blue);
}

// The agents a restart stops: what the board knows at once, then what this computer's runner
// says, each time the detail opens.
TEST_F(UpdateNoticeTest, TheReadyDetailCountsThisComputersAgents)
{
    serveFeed(item(u"0.3.0"_qs, test::releaseArchive(u"0.3.0"_qs)));
    UpdateEngine &updates = engine();
    updates.setAutomatic(true);
    int local = 1;
    UpdateNotice::Host host;
    host.activeNow = [] { return 0; }; // a remote board
    host.countLocal = [&local]() -> QCoro::Task<int> { co_return local; };
    UpdateNotice notice(updates, host);
    updates.check(false);
    ASSERT_TRUE(settled(updates, {Kind::ready, Kind::failed}));
    ASSERT_EQ(updates.phase().kind, Kind::ready);
    EXPECT_FALSE(notice.detail()); // found in the background: nothing pops up

    const auto stopsLine = [&notice]() -> QString {
        if (!notice.detail())
            return u"(closed)"_qs;
        for (QLabel *label : notice.detail()->findChildren<QLabel *>())
            if (label->text().startsWith(u"Reiniciar detiene") && label->isVisibleTo(notice.detail()))
                return label->text();
        return {};
    };
    notice.openDetail();
    EXPECT_TRUE(test::waitUntil([&] {
        return stopsLine() == u"Reiniciar detiene 1 agente. Después podrás reanudarlo.";
    })) << stopsLine().toStdString();
    local = 0;
    notice.openDetail();
    EXPECT_TRUE(test::waitUntil([&] { return stopsLine().isEmpty(); })) << stopsLine().toStdString();
    bool offersLater = false;
    for (QPushButton *button : notice.detail()->findChildren<QPushButton *>())
        offersLater |= button->text() == u"Al salir";
    EXPECT_TRUE(offersLater);
}

TEST_F(UpdateNoticeTest, CancellingADownloadHidesTheRowAtOnce)
{
    serveFeed(item(u"0.3.0"_qs, test::releaseArchive(u"0.3.0"_qs)));
    UpdateEngine &updates = engine();
    UpdateNotice notice(updates);
    updates.check(false);
    ASSERT_TRUE(settled(updates, {Kind::available}));
    updates.download();
    ASSERT_EQ(updates.phase().kind, Kind::downloading);
    auto *cancel = notice.findChild<QToolButton *>();
    EXPECT_TRUE(notice.findChild<QProgressBar *>()->isVisibleTo(&notice));
    notice.resize(260, 48);
    test::keep(notice, u"updates"_qs, u"downloading"_qs);
    cancel->click();
    EXPECT_EQ(updates.phase().kind, Kind::idle);
    EXPECT_TRUE(notice.isHidden());
    EXPECT_FALSE(QFileInfo::exists(installation.versionFolder(u"0.3.0"_qs)));
}

// Work whose end is unknown (looking for updates, verifying one, installing it) shows a mark
// that turns while it lasts.
TEST_F(UpdateNoticeTest, BusyPhasesShowAMarkThatTurns)
{
    server.stall(u"/feed.xml"_qs);
    UpdateEngine &updates = engine();
    UpdateNotice notice(updates);
    notice.resize(260, 32);
    updates.check();
    ASSERT_EQ(updates.phase().kind, Kind::checking);
    notice.show();
    ZozevClock &clock = ZozevClock::shared();
    clock.setSeen(true);
    ASSERT_TRUE(clock.running());
    clock.tick();
    const QImage first = notice.grab().toImage();
    test::keep(notice, u"updates"_qs, u"checking"_qs);
    test::runPast(std::chrono::milliseconds(250)); // three of its twelve steps a second
    clock.tick();
    EXPECT_NE(notice.grab().toImage(), first);
}

// A detail opens beside its row and stays whole on the screen, however low the row sits.
TEST(NoticePartsTest, ADetailOpensBesideItsRowWithinTheScreen)
{
    const QRect screen(0, 0, 1600, 1000);
    const QSize popup(300, 480);
    struct Case {
        const char *name;
        QRect row;
        QPoint at;
    };
    const Case cases[] = {
        {"room around the row", QRect(10, 400, 240, 42), QPoint(250, 180)},
        {"a row low on the screen", QRect(10, 940, 240, 42), QPoint(250, 520)},
        {"a row high on the screen", QRect(10, 5, 240, 42), QPoint(250, 0)},
        {"no room past its trailing edge", QRect(1400, 400, 200, 42), QPoint(1100, 180)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NoticeParts::besideWithin(c.row, popup, screen), c.at) << c.name;
}

// Each note wraps beside its dot and stays whole, also once the list scrolls and its bar takes
// room beside the notes.
TEST(NotesListTest, NotesWrapBesideTheirDotsAndClearTheScrollBar)
{
    QStringList notes;
    for (int i = 1; i <= 30; ++i)
        notes << u"Novedad número %1: una línea larga que no cabe en el ancho del aviso y sigue abajo"_qs.arg(i);
    QWidget popup;
    popup.setFixedWidth(300);
    auto *column = new QVBoxLayout(&popup);
    column->setContentsMargins(14, 14, 14, 14);
    auto *scroll = qobject_cast<QScrollArea *>(NoticeParts::notesList(notes, &popup));
    ASSERT_TRUE(scroll);
    column->addWidget(scroll);
    popup.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(scroll->verticalScrollBar()->isVisible()) << "enough notes to scroll";
    const QWidget *viewport = scroll->viewport();
    int whole = 0;
    for (const WrappedText *label : scroll->widget()->findChildren<WrappedText *>()) {
        if (!notes.contains(label->text()))
            continue;
        ++whole;
        const QRect shown(label->mapTo(viewport, QPoint(0, 0)), label->size());
        EXPECT_LE(shown.right(), viewport->width() - 1) << "under the scroll bar";
        EXPECT_GE(shown.left(), 4 + 7) << "its lines start beside the dot";
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "cut short";
    }
    EXPECT_EQ(whole, notes.size());
    test::keep(popup, u"updates"_qs, u"notes-scrolling"_qs);
}

TEST_F(UpdateNoticeTest, TheDetailOfALowRowStaysOnTheScreen)
{
    QByteArray notes;
    for (int i = 1; i <= 40; ++i)
        notes += "<corvane:note>Novedad número " + QByteArray::number(i) + "</corvane:note>";
    serveFeed(
        item(u"0.3.0"_qs, test::releaseArchive(u"0.3.0"_qs)).replace("<corvane:note>Novedad</corvane:note>", notes));
    UpdateEngine &updates = engine();
    QWidget window;
    auto *notice = new UpdateNotice(updates, {}, &window);
    notice->setGeometry(0, 0, 240, 42);
    const QRect screen = window.screen()->availableGeometry();
    window.setGeometry(screen.left() + 40, screen.bottom() - 60, 240, 42);
    window.show();
    updates.check(false);
    ASSERT_TRUE(settled(updates, {Kind::available}));
    notice->openDetail();
    ASSERT_TRUE(notice->detail());
    EXPECT_TRUE(screen.contains(notice->detail()->frameGeometry()))
        << notice->detail()->frameGeometry().y() << " + " << notice->detail()->frameGeometry().height();
    test::keep(*notice->detail(), u"updates"_qs, u"available-detail-long"_qs);
}

// What the user must learn even of a check they did not ask for (a new build that does not
// start here) shows whole in the sidebar's width.
TEST_F(UpdateNoticeTest, ToldMessagesWrapInTheSidebar)
{
    UpdateEngine &updates = engine();
    UpdateNotice notice(updates);
    updates.tell(u"Corvane 0.9.0 no pudo abrirse; volviste a la 0.8.0."_qs);
    EXPECT_FALSE(notice.isHidden());
    notice.resize(240, notice.heightForWidth(240) > 0 ? notice.heightForWidth(240) : notice.sizeHint().height());
    test::keep(notice, u"updates"_qs, u"told"_qs);
    bool shown = false;
    for (QLabel *label : notice.findChildren<QLabel *>())
        shown |= label->text() == u"Corvane 0.9.0 no pudo abrirse; volviste a la 0.8.0." && label->wordWrap();
    EXPECT_TRUE(shown);
}

// That the launcher went back from a version that did not open waits for the user: while the
// notice is off screen it outlasts the usual while; once it shows in the window in front, it
// goes as any message does.
TEST_F(UpdateNoticeTest, AWentBackMessageStaysUntilTheUserSeesIt)
{
    UpdateEngine &updates = engine();
    UpdateLimits limits;
    limits.message = std::chrono::milliseconds(100);
    updates.setLimits(limits);
    QWidget window;
    new UpdateNotice(updates, {}, &window);
    updates.tellUntilSeen(u"Corvane 0.9.0 no pudo abrirse; volviste a la 0.8.0."_qs);
    test::runPast(std::chrono::milliseconds(400));
    EXPECT_EQ(updates.phase(), UpdatePhase::failed(u"Corvane 0.9.0 no pudo abrirse; volviste a la 0.8.0."_qs));

    window.show();
    window.activateWindow();
    EXPECT_TRUE(test::waitUntil([&] { return updates.phase() == UpdatePhase::idle(); }));

    // An ordinary message goes after its while, seen or not.
    updates.tell(u"Sin red"_qs);
    window.hide();
    EXPECT_TRUE(test::waitUntil([&] { return updates.phase() == UpdatePhase::idle(); }));
}

} // namespace corvane
