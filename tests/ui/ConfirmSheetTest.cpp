#include "ui/ConfirmSheet.h"
#include "ui/PillButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace corvane;

namespace {

struct Answers {
    std::vector<bool> values;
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
    const Case cases[] = {{false, Qt::Key_Return, {true}},
                          {true, Qt::Key_Return, {}},
                          {false, Qt::Key_Escape, {false}},
                          {true, Qt::Key_Escape, {false}}};
    for (const Case &c : cases) {
        Answers answers;
        {
            ConfirmSheet sheet(answers.request(c.destructive));
            sheet.show();
            press(&sheet, c.key);
            EXPECT_EQ(answers.values, c.expected) << c.destructive << " " << c.key;
            EXPECT_EQ(sheet.actionButton()->kind(), c.destructive ? PillButton::Kind::danger : PillButton::Kind::primary);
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
    request.other = ConfirmRequest::Other{QStringLiteral("Archivar"), [&] { seenWhenRun = answers.values; }};
    ConfirmSheet sheet(request);
    sheet.show();
    ASSERT_NE(sheet.otherButton(), nullptr);
    sheet.otherButton()->click();
    EXPECT_EQ(seenWhenRun, std::vector<bool>{false});
    EXPECT_FALSE(sheet.isVisible());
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
        sheet.close();
    }
    EXPECT_EQ(chosen.values, std::vector<bool>{true});

    Answers dropped;
    {
        auto sheet = std::make_unique<ConfirmSheet>(dropped.request());
        sheet->show();
        sheet->close();
    }
    EXPECT_EQ(dropped.values, std::vector<bool>{false});

    Answers replaced;
    { ConfirmSheet sheet(replaced.request()); }
    EXPECT_EQ(replaced.values, std::vector<bool>{false});
}

TEST(ConfirmSheetLayout, ShowsOnlyWhatTheRequestHasAndWrapsLongTitles)
{
    Answers answers;
    ConfirmRequest bare = answers.request();
    bare.title = QStringLiteral("Una pregunta muy larga ").repeated(12);
    ConfirmSheet sheet(bare);
    sheet.show();
    EXPECT_EQ(sheet.findChild<QWidget *>(QStringLiteral("message")), nullptr);
    EXPECT_EQ(sheet.findChild<QWidget *>(QStringLiteral("facts")), nullptr);
    EXPECT_EQ(sheet.width(), 440);
    auto *title = sheet.findChild<QLabel *>(QStringLiteral("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_GT(title->height(), 3 * title->fontMetrics().height()) << "the title wraps instead of being cut";
}

} // namespace
