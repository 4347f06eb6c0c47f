/*
 * Translates between a project's stored look and the choices of its editor. The `chosen` functions
 * read the stored colour and icon to tell which tile is marked, and the `ToSend` functions turn
 * input into a value, or none when it would change nothing. All of them work from the project
 * passed in and store nothing.
 */
#include "sidebar/LookChoices.h"

#include <QFileInfo>
#include <QTextBoundaryFinder>

namespace corvane::LookChoices {

QString hex(QRgb rgb)
{
    // The mask drops the alpha byte, and padding to six digits keeps leading zeros: 0x000A0B
    // becomes "#000A0B".
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

std::optional<int> chosenSwatch(const Project &project)
{
    if (!project.color)
        return 0;
    // `hex` gives capitals, so a stored "#4a6cf0" still matches the first swatch and gives 1; 0 is
    // taken by the automatic colour.
    const QString stored = project.color->toUpper();
    for (int i = 0; i < int(std::size(swatches)); ++i) {
        if (stored == hex(swatches[i]))
            return i + 1;
    }
    return std::nullopt;
}

bool hasPicture(const Project &project)
{
    return project.image || project.logo;
}

bool coloursApply(const Project &project)
{
    return !(project.icon == u"logo" && hasPicture(project));
}

const QStringList &symbols()
{
    static const QStringList list{
        QStringLiteral("folder.fill"),
        QStringLiteral("globe"),
        QStringLiteral("terminal.fill"),
        QStringLiteral("server.rack"),
        QStringLiteral("iphone"),
        QStringLiteral("desktopcomputer"),
        QStringLiteral("shippingbox.fill"),
        QStringLiteral("cube.fill"),
        QStringLiteral("books.vertical.fill"),
        QStringLiteral("paintbrush.fill"),
        QStringLiteral("hammer.fill"),
        QStringLiteral("wrench.and.screwdriver.fill"),
        QStringLiteral("sparkles"),
        QStringLiteral("bolt.fill"),
        QStringLiteral("leaf.fill"),
        QStringLiteral("flame.fill"),
        QStringLiteral("cart.fill"),
        QStringLiteral("chart.bar.fill"),
        QStringLiteral("gamecontroller.fill"),
        QStringLiteral("brain.head.profile"),
        QStringLiteral("lock.fill"),
        QStringLiteral("heart.fill"),
        QStringLiteral("star.fill"),
        QStringLiteral("flag.fill"),
    };
    return list;
}

Face chosenFace(const Project &project)
{
    // A "logo" icon without a picture to show counts as the letter, the same as no icon.
    if (!project.icon || (*project.icon == u"logo" && !hasPicture(project)))
        return {};
    if (*project.icon == u"logo")
        return {Face::Kind::logo, {}};
    // "sf:star.fill" gives the symbol "star.fill". Whatever is neither "logo" nor has this prefix
    // is taken as an emoji.
    if (project.icon->startsWith(u"sf:"))
        return {Face::Kind::symbol, project.icon->mid(3)};
    return {Face::Kind::emoji, {}};
}

std::optional<QString> nameToSend(const Project &project, const QString &typed)
{
    const QString name = typed.trimmed();
    // A name cleared to nothing is returned as an empty string, which is not the same as none.
    if (name == project.name)
        return std::nullopt;
    return name;
}

std::optional<QString> emojiToSend(const Project &project, const QString &gathered)
{
    if (gathered.isEmpty())
        return std::nullopt;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, gathered);
    finder.toEnd();
    const qsizetype end = gathered.size();
    // For a rocket followed by a flag, 2 and 4 code units, the end is 6 and the boundary before it
    // 2, so the whole flag is taken. A result of -1 means no boundary was found, and the text is
    // then taken from its start.
    const qsizetype start = finder.toPreviousBoundary();
    const QString last = gathered.mid(start < 0 ? 0 : start, end - (start < 0 ? 0 : start));
    if (last == project.icon)
        return std::nullopt;
    return last;
}

QString folderName(const Project &project)
{
    return QFileInfo(project.path).fileName();
}

} // namespace corvane::LookChoices
