// The cards section: the conversation-face settings, the painted preview, and
// the dictation row that says whether the chosen language can be heard.
#include "StoreFixture.h"

#include "platform/Defaults.h"
#include "settings/CardPreview.h"
#include "settings/ConversationSettings.h"
#include "settings/DictationSupport.h"
#include "ui/PillPicker.h"
#include "ui/StatusChip.h"

#include <QLabel>
#include <QTest>

using namespace corvane;
using namespace corvane::test;

namespace {

using CardPaneTest = StoreTest;

// Gathers the value of each checked row instead of stopping at the first, so comparing with a
// one-element list fails both when no row is marked and when two are.
QStringList checkedDetails(QWidget *pane)
{
    QStringList checked;
    for (DetailChoice *choice : pane->findChildren<DetailChoice *>())
        if (choice->isChecked())
            checked << choice->value();
    return checked;
}

QLabel *motionText(QWidget *pane)
{
    // The label is found by its object name. Callers dereference the result at once, so the pane
    // has to keep that name on the label.
    return pane->findChild<QLabel *>(QStringLiteral("motionAbout"));
}

TEST_F(CardPaneTest, DetailRowsMarkOnlyTheStoredLevelAndAClickAnywhereOnARowChoosesIt)
{
    std::unique_ptr<QWidget> pane(buildConversationSettings(defaults));
    // The rows need a real size before the click below, whose position is worked out from the
    // row's width and height.
    pane->resize(600, 800);
    pane->show();
    EXPECT_EQ(checkedDetails(pane.get()), QStringList{QStringLiteral("steps")});

    // Written straight to the store while the pane is open, so this also checks that the rows
    // follow changes they did not make themselves.
    defaults.setString(QStringLiteral("visualDetail"), QStringLiteral("mucho"));
    EXPECT_EQ(checkedDetails(pane.get()), QStringList{QStringLiteral("steps")})
        << "a value outside the levels reads as the default, as everywhere else";

    // The index relies on the order in which the rows were created. The assertion after it stops
    // the test before the click if that order changes.
    DetailChoice *all = pane->findChildren<DetailChoice *>().at(2);
    ASSERT_EQ(all->value(), QStringLiteral("all"));
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(all->width() - 4, all->height() / 2)); // the empty right end
    EXPECT_EQ(defaults.string(QStringLiteral("visualDetail")), QStringLiteral("all"));
    EXPECT_EQ(checkedDetails(pane.get()), QStringList{QStringLiteral("all")});
}

TEST_F(CardPaneTest, TheMotionTextFollowsThePickerAndReadsUnknownLevelsAsCalm)
{
    std::unique_ptr<QWidget> pane(buildConversationSettings(defaults));
    EXPECT_EQ(motionText(pane.get())->text(), QStringLiteral("Solo brilla el texto del paso que está corriendo."));
    // The motion picker is taken as the last PillPicker in the pane. Emitting its signal stands in
    // for a user's choice, and the store check that follows shows it was the picker wired to
    // visualMotion.
    auto *motion = pane->findChildren<PillPicker *>().constLast();
    emit motion->activated(QStringLiteral("none"));
    EXPECT_EQ(defaults.string(QStringLiteral("visualMotion")), QStringLiteral("none"));
    EXPECT_EQ(motionText(pane.get())->text(),
              QStringLiteral("Nada se mueve. El paso que corre se distingue por su color."));
    defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("full"));
    EXPECT_EQ(motionText(pane.get())->text(),
              QStringLiteral("Se animan el ícono de cada paso y el texto del que está corriendo."));
    defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("rápido"));
    EXPECT_EQ(motionText(pane.get())->text(), QStringLiteral("Solo brilla el texto del paso que está corriendo."));
}

// The expected numbers follow simple relations: order, steps and answer are the text size less 2,
// 3 and 1.5, and the line spacing is 0.45 of the answer size. For 18 that gives 16, 15, 16.5 and
// 7.425. The gaps depend on density alone: 12 or 6 for the body, with 0.4 and 0.6 of it for steps
// and paragraphs.
TEST(CardPreviewTest, TextSizesAndGapsFollowTheTextSizeAndTheDensity)
{
    struct Case {
        double textSize;
        bool compact;
        CardPreview::Sizes expected;
    };
    const Case cases[] = {
        {15, false, {13, 12, 13.5, 6.075, 12, 4.8, 7.2}},
        {18, false, {16, 15, 16.5, 7.425, 12, 4.8, 7.2}},
        {14, true, {12, 11, 12.5, 5.625, 6, 2.4, 3.6}},
    };
    for (const Case &c : cases) {
        const CardPreview::Sizes got = CardPreview::sizes(c.textSize, c.compact);
        // Both arrays must list the fields in the same order, since the loop compares them by
        // position and a failure prints only that index.
        const double expected[] = {
            c.expected.order,   c.expected.steps,   c.expected.answer,      c.expected.answerLineSpacing,
            c.expected.bodyGap, c.expected.stepGap, c.expected.paragraphGap};
        const double actual[] = {got.order,   got.steps,   got.answer,      got.answerLineSpacing,
                                 got.bodyGap, got.stepGap, got.paragraphGap};
        for (int i = 0; i < 7; ++i)
            EXPECT_DOUBLE_EQ(actual[i], expected[i]) << c.textSize << " " << c.compact << " #" << i;
    }
}

TEST(CardPreviewTest, TheDetailChoosesTheStepLinesAndTheSendKeyTheHint)
{
    const QStringList steps{QStringLiteral("Leyó Composer.tsx"), QStringLiteral("Editó styles.css"),
                            QStringLiteral("Corrió pnpm build")};
    const QString thinking = QStringLiteral("Primero reviso cómo se dibuja el Markdown…");
    const QString enter = QStringLiteral("Enter para enviar");
    EXPECT_EQ(CardPreview::shownTexts(QStringLiteral("steps"), QStringLiteral("enter")), steps + QStringList({enter}));
    // The summary replaces the step lines and counts them, so its 3 has to match the three entries
    // in steps.
    EXPECT_EQ(CardPreview::shownTexts(QStringLiteral("result"), QStringLiteral("command")),
              QStringList({QStringLiteral("3 pasos"), QStringLiteral("Ctrl+Enter para enviar")}));
    EXPECT_EQ(CardPreview::shownTexts(QStringLiteral("all"), QStringLiteral("enter")),
              steps + QStringList({thinking, enter}));
    // Values the preview does not know draw as the defaults.
    EXPECT_EQ(CardPreview::shownTexts(QStringLiteral("Todo"), QStringLiteral("cmd")), steps + QStringList({enter}));
}

TEST_F(CardPaneTest, ThePreviewTakesTheHeightItsSettingsNeed)
{
    CardPreview preview(defaults);
    // A changed setting starts a glide, and the height read meanwhile belongs to an in-between
    // shape. Moving the clock to its end first gives the final height.
    const auto settled = [&preview] {
        preview.transition().setCurrentTime(preview.transition().duration());
        return preview.heightForWidth(520);
    };
    const int normal = preview.heightForWidth(520);
    defaults.setNumber(QStringLiteral("visualTextSize"), 18);
    EXPECT_GT(settled(), normal);
    defaults.setString(QStringLiteral("visualDensity"), QStringLiteral("compact"));
    defaults.setString(QStringLiteral("visualDetail"), QStringLiteral("result"));
    // The text size is still 18 here, so compact spacing and the single summary line must save
    // more height than the larger text added.
    EXPECT_LT(settled(), normal);
}

// A new text size, density or detail glides there over 0.18 s, easing out; with reduced motion
// it is there at once and no clock keeps running. The clock is stepped, not waited for.
TEST_F(CardPaneTest, ThePreviewGlidesToItsNewShapeAndJumpsWhenMotionIsReduced)
{
    CardPreview preview(defaults);
    QVariantAnimation &glide = preview.transition();
    const int height = preview.heightForWidth(520);
    defaults.setNumber(QStringLiteral("visualTextSize"), 18);
    ASSERT_EQ(glide.state(), QAbstractAnimation::Running);
    EXPECT_EQ(glide.duration(), 180);
    // Pins the clock to the start, so the reading is the old size whatever time has passed since
    // the change.
    glide.setCurrentTime(0);
    EXPECT_DOUBLE_EQ(preview.shape().sizes.answer, 13.5);
    EXPECT_EQ(preview.heightForWidth(520), height) << "the card grows with its text, not before it";
    glide.setCurrentTime(60);
    const double early = preview.shape().sizes.answer;
    // A linear glide would stand at 14.5 after 60 of 180 ms; easing out must already be past that.
    EXPECT_GT(early, 13.5 + 3.0 * 60 / 180) << "more than a third of the way after a third of the time";
    EXPECT_LT(early, 16.5);
    // Reaching the full duration ends the animation by itself, which the Stopped check relies on.
    glide.setCurrentTime(180);
    EXPECT_DOUBLE_EQ(preview.shape().sizes.answer, 16.5);
    EXPECT_EQ(glide.state(), QAbstractAnimation::Stopped);

    // The step lines give way to the summary line, the block's height passing between theirs.
    defaults.setString(QStringLiteral("visualDetail"), QStringLiteral("result"));
    // In the shape, lines runs from 1 for the step lines to 0 for the summary, so midway it must
    // lie strictly between.
    glide.setCurrentTime(90);
    EXPECT_GT(preview.shape().lines, 0);
    EXPECT_LT(preview.shape().lines, 1);
    // A change while gliding goes on from where the card is.
    const double halfway = preview.shape().lines;
    defaults.setString(QStringLiteral("visualDetail"), QStringLiteral("all"));
    // At time 0 the new glide shows its starting value, which must equal the interrupted one and
    // not 0 or 1.
    glide.setCurrentTime(0);
    EXPECT_DOUBLE_EQ(preview.shape().lines, halfway);
    glide.setCurrentTime(180);
    EXPECT_DOUBLE_EQ(preview.shape().lines, 1);
    EXPECT_DOUBLE_EQ(preview.shape().thinking, 1);

    // Motion has to be turned off before the other two settings change, or those changes would
    // start a glide.
    defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("none"));
    defaults.setString(QStringLiteral("visualDensity"), QStringLiteral("compact"));
    defaults.setString(QStringLiteral("visualDetail"), QStringLiteral("result"));
    EXPECT_NE(glide.state(), QAbstractAnimation::Running);
    EXPECT_DOUBLE_EQ(preview.shape().sizes.bodyGap, 6);
    EXPECT_DOUBLE_EQ(preview.shape().lines, 0);
    EXPECT_DOUBLE_EQ(preview.shape().thinking, 0);
}

TEST(DictationSupportTest, TheLocaleIsTheChosenLanguageOrTheOneThePageLanguageSuggests)
{
    EXPECT_EQ(dictationLocale(QStringLiteral("en-GB"), {QStringLiteral("es-ES")}), QStringLiteral("en-GB"));
    // The first page language decides, and Spanish gives es-MX even when the page says es-ES. An
    // empty list gives the same.
    EXPECT_EQ(dictationLocale(QString(), {QStringLiteral("es-ES"), QStringLiteral("en-US")}), QStringLiteral("es-MX"));
    EXPECT_EQ(dictationLocale(QString(), {}), QStringLiteral("es-MX"));
    // The expected value comes from the machine running the test, with the underscore turned into
    // a hyphen: en_US becomes en-US.
    EXPECT_EQ(dictationLocale(QString(), {QStringLiteral("en-US")}),
              QLocale::system().name().replace(u'_', u'-')); // as the app: the system's own English
}

TEST_F(CardPaneTest, TheSpeechRowFollowsTheChosenDictationLanguage)
{
    QStringList asked;
    // Stands in for the platform's speech check and records each locale it is asked about. It
    // holds asked by reference, so that list is declared before the row that uses it.
    const SpeechSupport englishOnly = [&asked](const QString &locale) {
        asked << locale;
        return locale.startsWith(QLatin1String("en"));
    };
    defaults.setString(QStringLiteral("dictationLanguage"), QStringLiteral("en-GB"));
    DictationSupportRow row(defaults, englishOnly);
    EXPECT_TRUE(row.available());
    defaults.setString(QStringLiteral("dictationLanguage"), QStringLiteral("es-ES"));
    // Runs pending deleteLater calls, which otherwise wait for an event loop this test never
    // enters. Widgets the row has discarded would still turn up in the searches below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(row.available());
    // One question per language: the first when the row is built, the second when the setting
    // changes. Reading available() adds none.
    EXPECT_EQ(asked, QStringList({QStringLiteral("en-GB"), QStringLiteral("es-ES")}));
    QStringList texts;
    for (QLabel *label : row.findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("El dictado no está disponible para este idioma.")))
        << texts.join(u'|').toStdString();
    // A single chip shows that the change of language replaced the old state and did not add a
    // second one beside it.
    EXPECT_EQ(row.findChildren<StatusChip *>().size(), 1);
}

} // namespace
