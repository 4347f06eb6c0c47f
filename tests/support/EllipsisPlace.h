#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <gtest/gtest.h>

namespace corvane::test {

// Whether the "…" of a cut text stands where its reader meets the cut, laid out as the
// interface lays out its lines (left to right) in `font`: after the last letter kept when that
// letter reads left to right, at its left when it reads right to left (Hebrew, Arabic).
inline testing::AssertionResult ellipsisWhereTheCutIs(const QString &shown, const QFont &font)
{
    const qsizetype ellipsis = shown.lastIndexOf(QChar(0x2026));
    if (ellipsis < 0)
        return testing::AssertionFailure() << "no ellipsis in " << shown.toStdString();
    qsizetype last = ellipsis - 1;
    while (last >= 0 && !shown[last].isLetter())
        --last;
    if (last < 0)
        return testing::AssertionSuccess();
    const bool rightToLeft = shown[last].direction() == QChar::DirR || shown[last].direction() == QChar::DirAL;
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const auto box = [&](qsizetype at) {
        QRectF found;
        for (const QGlyphRun &run : layout.glyphRuns(int(at), 1))
            found |= run.boundingRect();
        return found;
    };
    const qreal dots = box(ellipsis).center().x();
    const bool beside = rightToLeft ? dots <= box(last).left() : dots >= box(last).right();
    if (beside)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "in " << shown.toStdString() << " the \"…\" stands at " << dots
                                       << ", on the far side of the " << (rightToLeft ? "right-to-left" : "")
                                       << " letter it follows, at " << box(last).left() << " to " << box(last).right();
}

} // namespace corvane::test
