// A card's kept picture: which paints make it stale, and when it may stand in for the card.

#include "card/CardStill.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// A card with one part, shown, whose picture is a plain grab.
struct Card {
    QWidget card;
    QWidget *part = new QWidget(&card);
    QWidget *live = new QWidget(&card);
    CardStill *still = nullptr;

    Card()
    {
        card.resize(200, 120);
        part->setGeometry(10, 10, 50, 50);
        // Opaque, so its paints do not reach the card beneath (those of a see-through one would).
        live->setGeometry(150, 0, 50, 50);
        live->setAttribute(Qt::WA_OpaquePaintEvent);
        still = new CardStill(&card, live);
        card.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&card));
        take();
    }

    void take(const CardStill::Look &look = {QSizeF(200, 120)})
    {
        still->take(look, [this] { return card.grab(); });
    }
};

} // namespace

TEST(CardStill, APaintOfTheCardOrAnyPartSinceThePictureMakesItStaleOnce)
{
    Card card;
    ASSERT_FALSE(card.still->stale()) << "the card's own paints while it is grabbed do not count";
    QSignalSpy staled(card.still, &CardStill::staled);

    card.part->repaint();
    EXPECT_TRUE(card.still->stale());
    card.card.repaint();
    EXPECT_EQ(staled.count(), 1);

    card.take();
    EXPECT_FALSE(card.still->stale());
    // A part added later, below another part, is watched as well.
    auto *later = new QWidget(card.part);
    later->setGeometry(0, 0, 10, 10);
    later->show();
    card.take();
    later->repaint();
    EXPECT_TRUE(card.still->stale());
    EXPECT_EQ(staled.count(), 2);
}

TEST(CardStill, PaintsWhileThePictureCoversTheCardOrOfLivePartsDoNotCount)
{
    Card card;
    card.live->repaint();
    EXPECT_FALSE(card.still->stale()) << "a part that stays live above the picture";

    card.still->cover();
    card.card.repaint(); // the card is only moved while covered
    EXPECT_FALSE(card.still->stale());
    card.still->uncover();
    EXPECT_FALSE(card.still->stale()) << "the picture is kept once the card is live again";

    card.still->drop();
    EXPECT_TRUE(card.still->stale()) << "no picture is as good as a stale one";
}

TEST(CardStill, StandsInOnlyInItsOwnLookAndNearItsOwnSize)
{
    Card card;
    const CardStill::Look look{QSizeF(200, 120)};
    struct Case {
        CardStill::Look look;
        int shown;
        bool fits;
    };
    CardStill::Look far = look;
    far.far = true;
    CardStill::Look taller = look;
    taller.frame = QSizeF(200, 300);
    CardStill::Look visual = look;
    visual.face = CardFace::visual;
    for (const Case &c :
         {Case{look, 200, true}, Case{look, 390, true}, Case{look, 110, true}, Case{look, 400, false},
          Case{look, 100, false}, Case{far, 200, false}, Case{taller, 200, false}, Case{visual, 200, false}})
        EXPECT_EQ(card.still->fits(c.look, c.shown), c.fits) << c.shown;
    EXPECT_TRUE(card.still->matches(look, 200));
    EXPECT_FALSE(card.still->matches(look, 201));
}
