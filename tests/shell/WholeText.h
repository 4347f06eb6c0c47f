#pragma once

#include <QLabel>

#include <gtest/gtest.h>

#include <string>

namespace corvane::test {

// A paragraph shown whole: as wide as its text up to the column's 420 points, never in a
// narrow strip, every line of it inside the label and the label inside the view.
inline void expectWhole(QWidget &view, const QLabel *label, const std::string &what)
{
    ASSERT_TRUE(label) << what;
    const int text = label->fontMetrics().horizontalAdvance(label->text().section(u'\n', 0, 0));
    EXPECT_GE(label->width(), std::min(text, 400)) << what << ": " << label->text().toStdString();
    EXPECT_LE(label->width(), 420) << what;
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << what << ": lines cut";
    const QRect area(label->mapTo(&view, QPoint()), label->size());
    EXPECT_TRUE(view.rect().contains(area)) << what;
}

inline QLabel *labelWith(QWidget &view, const QString &text)
{
    for (QLabel *label : view.findChildren<QLabel *>())
        if (label->text() == text && label->isVisibleTo(&view))
            return label;
    return nullptr;
}

} // namespace corvane::test
