/*
 * Checks that a confirmation gives exactly one answer however it ends: by key, by button, by
 * closing or by being destroyed. The callback appends to a vector, so a missing or doubled answer
 * shows up as a wrong length. Later tests render the sheet to check wrapping, warning colours and
 * the line between facts, and the last two cover the glass surface's hairline and the hand cursor.
 * The object that collects answers is declared before the sheet, since the sheet's destructor may
 * still answer.
 */
#include "ui/ConfirmSheet.h"
#include "support/TextCheck.h"
#include "ui/PillButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace corvane;

namespace {

// The callback holds a pointer to this object, so it must stay in place and outlive every request
// and sheet made from it.
struct Answers {
    std::vector<bool> values;
    // Fills in just a title and an action. Message, facts and the other choice stay unset, so a
    // test adds the parts it wants to see.
    ConfirmRequest request(bool destructive = false)
    {
        ConfirmRequest r([this](bool value) { values.push_back(value); });
        r.title = QStringLiteral("¿Borrar el agente?");
        r.action = QStringLiteral("Borrar");
        r.destructive = destructive;
        return r;
    }
};

void press(QWidget *widget, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
}

TEST(ConfirmRequestAnswer, IsGivenOnceAcrossCopies)
{
    Answers answers;
    const ConfirmRequest request = answers.request();
    // The copy and the original share one answered state. The first call, through the copy,
    // decides, and the later false through the original is dropped.
    const ConfirmRequest copy = request;
    copy.answer(true);
    request.answer(false);
    EXPECT_EQ(answers.values, std::vector<bool>{true});
    EXPECT_TRUE(request.answered());
}

TEST(ConfirmSheetKeys, ReturnConfirmsOnlyWhatDestroysNothingAndEscapeDeclines)
{
    struct Case {
        bool destructive;
        int key;
        std::vector<bool> expected;
    };
    // Return on a destructive request gives nothing at all, not false: the question stays open.
    // Escape declines in both kinds.
    const Case cases[] = {{false, Qt::Key_Return, {true}},
                          {true, Qt::Key_Return, {}},
                          {false, Qt::Key_Escape, {false}},
                          {true, Qt::Key_Escape, {false}}};
    for (const Case &c : cases) {
        Answers answers;
        {
            // The inner block destroys the sheet before the final count. In the destructive Return
            // case that is where the single answer comes from; in the other three, the key has
            // already given it.
            ConfirmSheet sheet(answers.request(c.destructive));
            sheet.show();
            press(&sheet, c.key);
            EXPECT_EQ(answers.values, c.expected) << c.destructive << " " << c.key;
            EXPECT_EQ(sheet.actionButton()->kind(),
                      c.destructive ? PillButton::Kind::danger : PillButton::Kind::primary);
        }
        // Destroying the sheet never adds a second answer.
        EXPECT_EQ(answers.values.size(), 1u);
    }
}

TEST(ConfirmSheetChoices, OtherAnswersFalseBeforeItRunsAndClosesTheSheet)
{
    Answers answers;
    ConfirmRequest request = answers.request();
    std::vector<bool> seenWhenRun;
    // Copies the answers at the moment the callback runs. Finding {false} there proves that the
    // answer was given first, which a check after the click could not tell.
    request.other = ConfirmRequest::Other{QStringLiteral("Archivar"), [&] { seenWhenRun = answers.values; }};
    ConfirmSheet sheet(request);
    sheet.show();
    ASSERT_NE(sheet.otherButton(), nullptr);
    sheet.otherButton()->click();
    EXPECT_EQ(seenWhenRun, std::vector<bool>{false});
    EXPECT_FALSE(sheet.isVisible());
    // The sheet is closed but still exists, so its action button can still be clicked; the
    // question is settled, and the click must not add a true.
    sheet.actionButton()->click();
    EXPECT_EQ(answers.values, std::vector<bool>{false});
}

TEST(ConfirmSheetChoices, ActionAnswersTrueAndClosingUnansweredAnswersFalseOnce)
{
    Answers chosen;
    {
        ConfirmSheet sheet(chosen.request());
        sheet.show();
        sheet.actionButton()->click();
        // Both this close and the destruction after it find the question answered, so neither adds
        // a false.
        sheet.close();
    }
    EXPECT_EQ(chosen.values, std::vector<bool>{true});

    Answers dropped;
    {
        auto sheet = std::make_unique<ConfirmSheet>(dropped.request());
        sheet->show();
        // Closing without a choice counts as declining. The sheet is then destroyed at the end of
        // the block, which must not answer again.
        sheet->close();
    }
    EXPECT_EQ(dropped.values, std::vector<bool>{false});

    Answers replaced;
    {
        // Never shown and never closed: the destructor alone has to decline, so that whoever asked
        // is not left waiting.
        ConfirmSheet sheet(replaced.request());
    }
    EXPECT_EQ(replaced.values, std::vector<bool>{false});
}

TEST(ConfirmSheetLayout, ShowsOnlyWhatTheRequestHasAndWrapsLongTitles)
{
    Answers answers;
    ConfirmRequest bare = answers.request();
    // Twelve copies of 23 characters make a title of 276, far more than fits on one line of a 440
    // wide sheet.
    bare.title = QStringLiteral("Una pregunta muy larga ").repeated(12);
    ConfirmSheet sheet(bare);
    sheet.show();
    // findChild() finds hidden widgets too, so a null result means that the part was never
    // created, not merely that it is out of sight.
    EXPECT_EQ(sheet.findChild<QWidget *>(QStringLiteral("message")), nullptr);
    EXPECT_EQ(sheet.findChild<QWidget *>(QStringLiteral("facts")), nullptr);
    EXPECT_EQ(sheet.width(), 440);
    auto *title = sheet.findChild<QLabel *>(QStringLiteral("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_GT(title->height(), 3 * title->fontMetrics().height()) << "the title wraps instead of being cut";
}

// Long names in every part of a confirmation (an agent's title, a branch, a folder's path) wrap
// or end in "…" inside the sheet's 440 points.
TEST(ConfirmSheetLayout, LongTextsStayWholeInsideTheSheet)
{
    Answers answers;
    ConfirmRequest request = answers.request(true);
    request.title = QStringLiteral("¿Archivar «Refactorización completa del módulo de pagos con tarjetas guardadas y "
                                   "reembolsos parciales»?");
    request.message = QStringLiteral("Se borra la copia en /home/ana/proyectos/copias/tienda-en-línea-de-productos-"
                                     "artesanales-del-norte/paquetes/servicios y su rama.");
    // The last field marks a fact as a warning. One of each kind is given so that both styles are
    // checked with long text.
    request.facts = {{QUuid::createUuid(), QStringLiteral("circle.fill"),
                      QStringLiteral("Rama corvane/pagos-con-tarjeta-guardada-y-reembolso-parcial-pagos-con-tarjeta-"
                                     "guardada sin publicar"),
                      false},
                     {QUuid::createUuid(), QStringLiteral("exclamationmark.triangle.fill"),
                      QStringLiteral("9999 cambios sin guardar se pierden"), true}};
    request.other = ConfirmRequest::Other{QStringLiteral("Archivar sin borrar la copia"), [] {}};
    ConfirmSheet sheet(request);
    sheet.show();
    // Lets pending layout work finish, so the text check below measures the labels at their final
    // sizes.
    QApplication::processEvents();
    EXPECT_EQ(sheet.width(), 440);
    EXPECT_TRUE(corvane::test::textsWhole(&sheet));
}

} // namespace

#include "Render.h"

#include "ui/GlassSurface.h"
#include "ui/HandCursor.h"
#include "ui/Theme.h"

#include <QPainter>

namespace {

using corvane::test::at;
using corvane::test::near;

TEST(ConfirmSheetLayout, WarningFactsTakeTheWarningColourWithLinesBetweenRows)
{
    for (const bool dark : {false, true}) {
        Answers answers;
        ConfirmRequest request = answers.request(true);
        request.message = QStringLiteral("El agente se detiene y su carpeta se borra.");
        request.facts = {
            {QUuid::createUuid(), QStringLiteral("circle.fill"), QStringLiteral("Rama sin publicar"), false},
            {QUuid::createUuid(), QStringLiteral("exclamationmark.triangle.fill"),
             QStringLiteral("3 cambios sin guardar se pierden"), true}};
        request.other = ConfirmRequest::Other{QStringLiteral("Archivar"), [] {}};
        ConfirmSheet sheet(request);
        sheet.show();
        const QImage image = corvane::test::shot(&sheet, dark, QStringLiteral("confirm-sheet"));
        auto *facts = sheet.findChild<QWidget *>(QStringLiteral("facts"));
        ASSERT_NE(facts, nullptr);
        const QList<QLabel *> labels = facts->findChildren<QLabel *>();
        const QColor amber = Theme::amber.resolve(dark);
        int amberTexts = 0;
        // Only the warning's text starts with "3". Each match adds one, so a sum of 1 means that
        // the text was found and carries the warning colour.
        for (QLabel *label : labels)
            amberTexts += label->text().startsWith(u'3') && label->palette().color(QPalette::WindowText) == amber;
        EXPECT_EQ(amberTexts, 1);
        // The warning icon is painted in amber.
        QLabel *warningIcon = nullptr;
        // Both rows have an icon, so the warning's is recognised by its place: the lower half of
        // the facts box. mapTo() gives the position within that box even if the label sits inside
        // a row widget.
        for (QLabel *label : labels)
            if (!label->pixmap().isNull() && label->mapTo(facts, QPoint()).y() > facts->height() / 2)
                warningIcon = label;
        ASSERT_NE(warningIcon, nullptr);
        const QImage icon = warningIcon->pixmap().toImage();
        bool amberIcon = false;
        // Only fully opaque pixels count, because the soft edges of the icon are partly
        // transparent. Both loops stop at the first match.
        for (int y = 0; y < icon.height() && !amberIcon; ++y)
            for (int x = 0; x < icon.width() && !amberIcon; ++x)
                amberIcon = icon.pixelColor(x, y).alpha() == 255 && near(icon.pixelColor(x, y), amber, 2);
        EXPECT_TRUE(amberIcon);
        // A 1 pt line of the line colour between the two rows.
        const QPoint box = facts->mapTo(&sheet, QPoint());
        const int middle = box.y() + facts->height() / 2;
        bool line = false;
        // Two rows of similar height put the line near the middle, but not necessarily on it, so a
        // band of three points either way is searched.
        for (int y = middle - 3; y <= middle + 3; ++y)
            line = line || near(at(image, box.x() + facts->width() / 2.0, y + 0.25), BUI::line.resolve(dark), 2);
        EXPECT_TRUE(line);
    }
}

TEST(GlassSurfacePaint, DrawsItsHairlineInsideTheShape)
{
    // 240 by 120 pixels at a ratio of 2, so the painter works in a space of 120 by 60 points while
    // pixelColor() below takes raw pixels.
    QImage image(QSize(120, 60) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    QPainter painter(&image);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(10, 10, 100, 40), 20, 20);
    GlassSurface::paint(painter, pill, false);
    // The painter has to let go of the image before it is saved and read.
    painter.end();
    image.save(QStringLiteral(CORVANE_SCREENS_DIR "/glass-surface.png"));
    // Just inside the top edge the hairline darkens the fill; just outside only the shadow's faint tint remains.
    const QColor inside = image.pixelColor(120, 20);
    const QColor fill = image.pixelColor(120, 60);
    EXPECT_LT(inside.lightness(), fill.lightness());
    EXPECT_GT(image.pixelColor(120, 17).lightness(), inside.lightness());
}

TEST(HandCursorRule, PointsOnlyWhileEnabled)
{
    QWidget control;
    // Installed once: the cursor then has to follow later changes of the enabled state by itself,
    // in both directions.
    HandCursor::install(&control);
    EXPECT_EQ(control.cursor().shape(), Qt::PointingHandCursor);
    control.setEnabled(false);
    EXPECT_EQ(control.cursor().shape(), Qt::ArrowCursor);
    control.setEnabled(true);
    EXPECT_EQ(control.cursor().shape(), Qt::PointingHandCursor);
}

} // namespace
