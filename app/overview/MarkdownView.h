#pragma once

#include <QWidget>

namespace corvane {

// An agent's Markdown message, one widget per block: headings, paragraphs, list items with
// their markers, quotes with a bar, code and tables that scroll sideways. Text can be
// selected; links open in the browser, and only over http or https.
class MarkdownView : public QWidget {
    Q_OBJECT
public:
    explicit MarkdownView(const QString &text, QWidget *parent = nullptr);
};

} // namespace corvane
