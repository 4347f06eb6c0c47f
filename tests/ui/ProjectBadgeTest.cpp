/*
 * Checks how a project's badge picks its colour and face, what it paints, and when it requests a
 * logo. Colour, face and painting are tested on plain Project values built by lookOf, with the
 * pictures handed in as a hash whose keys start with the project's id. The loading test instead
 * shows a real badge on a store connected to a fake runner and counts the logo requests that
 * runner recorded. Its steps build on one another, because the recorded requests add up over the
 * whole test.
 */
#include "../store/StoreFixture.h"
#include "Render.h"

#include "support/FakeRunner.h"
#include "ui/ProjectBadge.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// The id is fixed, so the picture keys in these tests start with "p1/". The name stays "web"
// unless given and does not follow the path, which lets a test tell whether a result came from the
// folder or from the name.
Project lookOf(const QString &path, std::optional<QString> color = std::nullopt,
               std::optional<QString> icon = std::nullopt, const QString &name = QStringLiteral("web"))
{
    Project p;
    p.id = QStringLiteral("p1");
    p.name = name;
    p.path = path;
    p.color = std::move(color);
    p.icon = std::move(icon);
    return p;
}

TEST(ProjectBadgeColor, AutomaticColourHashesTheNamesCodePoints)
{
    const std::pair<const char *, QRgb> cases[] = {
        {"abc", 0x2FA6C9},
        {"web", 0x4A6CF0},
        {"my-app", 0x2FB58A},
        {"café", 0x9B6BF2},
        {"", 0x4A6CF0},
        // Code points, not UTF-16 units (index 1) or UTF-8 bytes (index 2).
        {"🦊", 0x4A6CF0},
        {"x😀", 0xE0527A},
    };
    // The literals are decoded from UTF-8 first, so "x😀" reaches the hash as three UTF-16 units
    // that make up two code points.
    for (const auto &[name, color] : cases)
        EXPECT_EQ(ProjectBadge::automaticColor(QString::fromUtf8(name)), color) << name;
}

TEST(ProjectBadgeColor, OwnHexColourElseTheFoldersAutomaticOne)
{
    struct Case {
        Project project;
        QRgb color;
    };
    // Every project here is named "web", yet the path ending in abc expects the colour the table
    // above gives for "abc": the last folder of the path is hashed, not the name. Trailing
    // slashes, one or two, do not count as an empty last folder, and a colour that is empty or
    // unreadable as hex falls back in the same way.
    const Case cases[] = {
        {lookOf("/Users/me/src/abc", "#E0527A"), 0xE0527A},
        {lookOf("/Users/me/src/abc", "zzz"), 0x2FA6C9},
        {lookOf("/Users/me/src/abc/"), 0x2FA6C9},
        {lookOf("/Users/me/src/abc//"), 0x2FA6C9},
        {lookOf("/home/ana/web"), 0x4A6CF0},
        {lookOf("/srv/checkouts/web"), 0x4A6CF0},
        {lookOf("/home/ana/my-app", ""), 0x2FB58A},
        {lookOf("café"), 0x9B6BF2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.project.path.toStdString() + " " + c.project.color.value_or("-").toStdString());
        const QColor color = ProjectBadge::color(c.project);
        // QColor::rgb() reports an opaque alpha whatever the colour holds, so the expected value
        // needs its top byte filled in, and the real alpha needs the separate check below.
        EXPECT_EQ(color.rgb(), 0xFF000000 | c.color);
        EXPECT_EQ(color.alpha(), 255);
    }
}

TEST(ProjectBadgeFace, IconDecidesTheFaceElseTheFirstLetter)
{
    using Kind = ProjectBadge::Face::Kind;
    struct Case {
        std::optional<QString> icon;
        QString name;
        Kind kind;
        QString content;
    };
    // An empty icon is not the same as no icon: it gives an empty text face instead of the letter.
    // "logo" gives the letter here because lookOf records no logo file. The letter is the first
    // whole character as a reader sees it, in upper case, so "e" keeps its combining accent and
    // the emoji joined from several code points is not split.
    const Case cases[] = {
        {std::nullopt, "web", Kind::letter, "W"},
        {"logo", "web", Kind::letter, "W"},
        {"sf:folder.fill", "web", Kind::symbol, "folder.fill"},
        // A symbol our icon set lacks, or a name that would reach outside it.
        {"sf:no.such.symbol", "web", Kind::letter, "W"},
        {"sf:../icons/folder", "web", Kind::letter, "W"},
        {"🚀", "web", Kind::text, "🚀"},
        {"", "web", Kind::text, ""},
        {"sf", "web", Kind::text, "sf"},
        {std::nullopt, "", Kind::letter, ""},
        {std::nullopt, "ñandú", Kind::letter, "Ñ"},
        {std::nullopt, "e\u0301xito", Kind::letter, "E\u0301"},
        {std::nullopt, "👩‍💻 lab", Kind::letter, "👩‍💻"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.icon.value_or("(none)").toStdString() + " " + c.name.toStdString());
        const ProjectBadge::Face face = ProjectBadge::face(lookOf("/p/web", std::nullopt, c.icon, c.name));
        EXPECT_EQ(face.kind, c.kind);
        EXPECT_EQ(face.content, c.content);
    }
}

QImage painted(const Project &project, const QHash<QString, QImage> &logos, qreal scale = 1)
{
    // Both the image and the painter are scaled, so the badge is always painted in its own 64 by
    // 64 units. Callers multiply a point by the scale to find its pixel.
    QImage image(QSize(64, 64) * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    ProjectBadge::paint(painter, QRectF(0, 0, 64, 64), project, logos);
    return image;
}

// Only the saving is checked; the look is left to the eye. The logo picture is 10 by 20, so that
// fitting an oblong picture into the square shows.
TEST(ProjectBadgePaint, EveryFaceForAPersonToLookAt)
{
    QImage red(10, 20, QImage::Format_ARGB32);
    red.fill(Qt::red);
    Project logo = lookOf("/p/web", std::nullopt, "logo");
    logo.logo = QStringLiteral("icon.png");
    const Project faces[] = {lookOf("/p/web"), lookOf("/p/abc", std::nullopt, "🚀"),
                             lookOf("/p/my-app", std::nullopt, "sf:folder.fill"), lookOf("/p/café", "zzz", {}, "ñandú"),
                             logo};
    // Each badge takes 72 units, its 64 plus a gap of 8 before it, and one more gap closes the
    // row: 5 * 72 + 8 = 368 by 80 units, or 736 by 160 pixels at double scale.
    QImage gallery(QSize(5 * 72 + 8, 72 + 8) * 2, QImage::Format_ARGB32_Premultiplied);
    gallery.fill(Qt::white);
    QPainter painter(&gallery);
    painter.scale(2, 2);
    for (int i = 0; i < 5; ++i)
        ProjectBadge::paint(painter, QRectF(8 + i * 72, 8, 64, 64), faces[i], {{QStringLiteral("p1/icon.png"), red}});
    painter.end();
    QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
    EXPECT_TRUE(gallery.save(QStringLiteral(CORVANE_SCREENS_DIR "/project-badges.png")));
}

TEST(ProjectBadgePaint, GlyphOnTheColourInsideRoundedCorners)
{
    const Project project = lookOf("/p/web", "#E0527A", "sf:folder.fill");
    for (const qreal scale : {1.0, 3.0}) {
        const QImage image = painted(project, {}, scale);
        EXPECT_EQ(image.pixelColor(QPoint(1, 1) * scale).alpha(), 0) << "the corner is cut off";
        // A point near the left edge but well below the corner, where the badge's colour shows
        // beside the symbol.
        EXPECT_TRUE(near(image.pixelColor(QPoint(4, 40) * scale), QColor(0xE0527A), 12));
        int white = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                white += image.pixelColor(x, y) == QColor(Qt::white);
        }
        // Area grows with the square of the scale, so the symbol needs more than 20 white pixels
        // at scale 1 and more than 180 at scale 3. Blended edge pixels are not counted, since only
        // exact white matches.
        EXPECT_GT(white, 20 * scale * scale) << "the symbol is drawn in white";
    }
}

TEST(ProjectBadgePaint, LogoShowsOnlyWhenTheIconAsksAndTheCacheHasIt)
{
    QImage red(10, 20, QImage::Format_ARGB32);
    red.fill(Qt::red);
    Project project = lookOf("/p/web", "#4A6CF0", "logo");
    project.logo = QStringLiteral("icon.png");
    project.image = QStringLiteral("a.png");
    // With both files set, the picture is looked up under the image's key, not the logo's.
    const QHash<QString, QImage> cached{{QStringLiteral("p1/image/a.png"), red}};

    const QImage logo = painted(project, cached);
    // A tenth of 64 leaves a padding of 6.4 and an inner square of 51.2. The 10 by 20 picture fits
    // it as 25.6 by 51.2, from about x = 19 to x = 45, so (14, 32) lies beside it and (32, 3)
    // above it.
    EXPECT_EQ(logo.pixelColor(32, 32), QColor(Qt::red));
    EXPECT_EQ(logo.pixelColor(14, 32), QColor(Qt::white)) << "fitted, the rest of the square is white";
    EXPECT_EQ(logo.pixelColor(32, 3), QColor(Qt::white)) << "padded by a tenth of the side";

    const QHash<QString, QImage> foundOnly{{QStringLiteral("p1/icon.png"), red}};
    project.icon = QStringLiteral("🚀");
    // Either condition alone is not enough: first the picture is cached but the icon is an emoji,
    // then the icon asks for the logo but only the other file's key is cached. The badge's own
    // colour shows both times.
    for (const auto &[icon, logos] :
         {std::pair{QStringLiteral("🚀"), cached}, std::pair{QStringLiteral("logo"), foundOnly}}) {
        project.icon = icon;
        const QImage image = painted(project, logos);
        EXPECT_TRUE(near(image.pixelColor(4, 40), QColor(0x4A6CF0), 12)) << icon.toStdString();
    }
}

class ProjectBadgeLoad : public StoreTest {
protected:
    ProjectBadgeLoad()
    {
        // The runner is a member, so it is already built when its endpoint is handed to the
        // inherited store.
        store->setEndpoint(runner.endpoint());
        store->setPhase(Phase::ready());
    }

    // Counts the requests recorded since the fixture was built, whichever project they were for.
    int logoRequests() const
    {
        int count = 0;
        for (const RecordedRequest &request : runner.requests())
            count += request.path.endsWith(QLatin1String("/logo"));
        return count;
    }

    FakeRunner runner;
};

TEST_F(ProjectBadgeLoad, OnScreenBadgeFetchesItsLogoOncePerKey)
{
    // The reply has to be a real picture that can be decoded, so a small PNG is encoded in memory.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(4, 4, QImage::Format_ARGB32).save(&buffer, "PNG");
    runner.reply("GET", QStringLiteral("api/projects/p1/logo"), FakeReply::raw(png, 200, "image/png"));

    Project project = lookOf("/p/web", std::nullopt, "🚀");
    project.logo = QStringLiteral("icon.png");
    ProjectBadge badge(*store, project, 28);
    badge.show();
    EXPECT_TRUE(runner.waitForAnswers());
    EXPECT_EQ(logoRequests(), 0) << "a badge that does not show the logo never fetches it";

    // A new icon alone does not start a load; a new key does.
    project.icon = QStringLiteral("logo");
    // The file name is still icon.png, so the key has not changed although the logo is now wanted.
    // Setting the image below changes the key to p1/image/a.png, and that starts the load.
    badge.setProject(project);
    EXPECT_TRUE(runner.waitForAnswers());
    EXPECT_EQ(logoRequests(), 0);
    project.image = QStringLiteral("a.png");
    badge.setProject(project);
    // Waits for the picture to be in the cache, not just for the answer, because showing the badge
    // again below relies on finding it there.
    EXPECT_TRUE(waitUntil([&] { return store->logos.peek().contains(QStringLiteral("p1/image/a.png")); }));
    EXPECT_EQ(logoRequests(), 1);

    // Shown again with the picture cached: no new request.
    badge.hide();
    badge.show();
    EXPECT_TRUE(runner.waitForAnswers());
    EXPECT_EQ(logoRequests(), 1);
}

} // namespace
