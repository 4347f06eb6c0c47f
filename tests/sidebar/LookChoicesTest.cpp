// Which look the editor shows as chosen, and what each pick sends.
#include "sidebar/LookChoices.h"
#include "ui/Icons.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// An empty optional means that nothing was chosen. The picture is set apart from the icon, since
// an icon of "logo" can exist without one.
Project look(std::optional<QString> color, std::optional<QString> icon, bool image = false)
{
    Project project;
    project.id = QStringLiteral("p");
    project.name = QStringLiteral("Tienda");
    project.path = QStringLiteral("/home/ana/tienda-web");
    project.color = std::move(color);
    project.icon = std::move(icon);
    if (image)
        project.image = QStringLiteral("propia.png");
    return project;
}

TEST(LookChoices, ChosenSwatchAndFace)
{
    // Swatch 0 stands for no colour of its own. A colour outside the palette gives no swatch at
    // all, so the editor must not treat that empty result as 0.
    EXPECT_EQ(LookChoices::chosenSwatch(look(std::nullopt, std::nullopt)), 0);
    EXPECT_EQ(LookChoices::chosenSwatch(look(QStringLiteral("#4a6cf0"), std::nullopt)), 1);
    EXPECT_EQ(LookChoices::chosenSwatch(look(QStringLiteral("#123456"), std::nullopt)), std::nullopt);
    EXPECT_EQ(LookChoices::hex(0x2FA6C9), QStringLiteral("#2FA6C9"));

    using Kind = LookChoices::Face::Kind;
    // "logo" counts only when there is a picture; otherwise the face falls back to the letter and
    // colours apply again. The "sf:" prefix is removed from a symbol's name, and an emoji face
    // carries no text in the value compared here.
    const struct {
        const char *name;
        Project project;
        LookChoices::Face face;
        bool colours;
    } cases[] = {
        {"no icon", look(std::nullopt, std::nullopt), {Kind::letter, {}}, true},
        {"logo without a picture", look(std::nullopt, QStringLiteral("logo")), {Kind::letter, {}}, true},
        {"logo with a picture", look(std::nullopt, QStringLiteral("logo"), true), {Kind::logo, {}}, false},
        {"a symbol", look(std::nullopt, QStringLiteral("sf:globe")), {Kind::symbol, QStringLiteral("globe")}, true},
        {"an emoji", look(std::nullopt, QStringLiteral("🚀")), {Kind::emoji, {}}, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LookChoices::chosenFace(c.project), c.face) << c.name;
        EXPECT_EQ(LookChoices::coloursApply(c.project), c.colours) << c.name;
    }
}

TEST(LookChoices, NameAndEmojiToSend)
{
    const Project project = look(std::nullopt, QStringLiteral("🚀"));
    // No value means nothing to send, as the trimmed text equals the current name. Blank text is
    // different: it sends an empty name, so callers must test the optional and not the string.
    EXPECT_EQ(LookChoices::nameToSend(project, QStringLiteral("  Tienda\n")), std::nullopt);
    EXPECT_EQ(LookChoices::nameToSend(project, QStringLiteral("  ")), QString());
    EXPECT_EQ(LookChoices::nameToSend(project, QStringLiteral(" Caja ")), QStringLiteral("Caja"));

    // The last character typed wins, so "ab" sends "b" and typing after an existing emoji replaces
    // it. Empty input or the current emoji sends nothing.
    EXPECT_EQ(LookChoices::emojiToSend(project, QString()), std::nullopt);
    EXPECT_EQ(LookChoices::emojiToSend(project, QStringLiteral("🚀")), std::nullopt);
    EXPECT_EQ(LookChoices::emojiToSend(project, QStringLiteral("ab")), QStringLiteral("b"));
    // A flag and a family are each one character as people see them.
    EXPECT_EQ(LookChoices::emojiToSend(project, QStringLiteral("a🇦🇷")), QStringLiteral("🇦🇷"));
    // The family is three emoji held together by joiners, five code points in all. Taking the last
    // code point would send only the girl.
    EXPECT_EQ(LookChoices::emojiToSend(project, QStringLiteral("👨‍👩‍👧")),
              QStringLiteral("👨‍👩‍👧"));
    // This comes from the end of the path, not from the project's name, "Tienda".
    EXPECT_EQ(LookChoices::folderName(project), QStringLiteral("tienda-web"));
}

// A symbol without a drawing shows as a blank tile in the editor and a blank badge on the board.
TEST(LookChoices, EveryOfferedSymbolHasADrawing)
{
    // The list is read from the code itself, so a newly offered symbol is checked without touching
    // this test, and the message names the one that lacks a drawing.
    for (const QString &symbol : LookChoices::symbols())
        EXPECT_TRUE(Icons::has(symbol)) << symbol.toStdString();
}

} // namespace
} // namespace corvane::test
