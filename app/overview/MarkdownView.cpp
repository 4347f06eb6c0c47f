/*
 * Turns a Markdown message into a column of child widgets, built once in the constructor.
 * markdownBlocks() cuts the text, blockView() picks a widget by the block's kind, and
 * inlineLabel() renders the inline markup of the kinds that have it. Code and tables go into a
 * Well, which wraps them in a Ground and fixes its own height, so their content must be complete
 * before the Well is made. Clicks on links in the labels end in openLink().
 */
#include "overview/MarkdownView.h"

#include "overview/ClearScroll.h"
#include "overview/Markdown.h"
#include "ui/Labels.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace corvane {

namespace {

void openLink(const QString &address)
{
    // The check sits at the click itself, so a file: or mailto: address does nothing, whatever
    // HTML the label was given.
    const QUrl url(address);
    if (url.scheme() == u"http" || url.scheme() == u"https")
        QDesktopServices::openUrl(url);
}

QLabel *inlineLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Set by hand, as a label would otherwise guess the format from its content. It parses the
    // string as HTML, so inlineHtml() has to escape the message.
    label->setTextFormat(Qt::RichText);
    label->setText(inlineHtml(markdownInline(text)));
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    // With this off a click emits linkActivated and goes through openLink(); turned on, the label
    // would open the address itself and skip the scheme check.
    label->setOpenExternalLinks(false);
    QObject::connect(label, &QLabel::linkActivated, label, &openLink);
    return label;
}

// The rounded soft ground behind code and tables.
class Ground : public QWidget {
public:
    Ground(QWidget *content, qreal opacity) : m_opacity(opacity)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding the content to the layout makes it a child of this widget, which gives a code
        // label or grid created without a parent its owner.
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_opacity);
        painter.fillPath(Painting::rounded(QRectF(rect()), 12), BUI::soft.resolve(this));
    }

private:
    qreal m_opacity;
};

// Code and tables keep their lines whole and scroll sideways, without bars, when wider
// than the message.
class Well : public QScrollArea {
public:
    Well(QWidget *content, qreal opacity, QWidget *parent) : QScrollArea(parent)
    {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *ground = new Ground(content, opacity);
        // The hint is the floor for the ground's width. As the area may resize its widget, content
        // 300 wide in a view of 500 is stretched to 500, while content 800 wide stays at 800 and
        // scrolls.
        ground->setMinimumWidth(content->sizeHint().width());
        setWidget(ground);
        setWidgetResizable(true);
        clearScroll(this);
        // Read once, here: the full height keeps lines from being hidden while the vertical bar is
        // off, but content added later would not make the well taller.
        setFixedHeight(content->sizeHint().height());
    }
};

// A quote's bar along its leading edge.
class Quote : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor bar = BUI::text2.resolve(this);
        bar.setAlphaF(0.4);
        painter.fillPath(Painting::capsule(QRectF(0, 0, 3, height())), bar);
    }
};

QWidget *blockView(const MarkdownBlock &block, QWidget *parent)
{
    const QFont body = Painting::font(14);
    switch (block.kind) {
    case MarkdownBlock::Kind::heading: {
        // Levels 3 to 6 share the body's size of 14, so weight and the small top margin set them
        // apart.
        const qreal size = block.level == 1 ? 18 : block.level == 2 ? 16 : 14;
        QLabel *label = inlineLabel(block.text, Painting::font(size, QFont::DemiBold), parent);
        label->setContentsMargins(0, 4, 0, 0);
        return label;
    }
    case MarkdownBlock::Kind::paragraph: return inlineLabel(block.text, body, parent);
    case MarkdownBlock::Kind::item: {
        auto *row = new QWidget(parent);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 0, 0, 0);
        layout->setSpacing(8);
        auto *marker = new QLabel(block.ordered.value_or(QStringLiteral("•")), row);
        marker->setTextFormat(Qt::PlainText);
        marker->setFont(body);
        Labels::tint(marker, BUI::text2.resolve(parent));
        layout->addWidget(marker, 0, Qt::AlignTop);
        layout->addWidget(inlineLabel(block.text, body, row), 1);
        return row;
    }
    case MarkdownBlock::Kind::quote: {
        auto *quote = new Quote(parent);
        auto *layout = new QHBoxLayout(quote);
        layout->setContentsMargins(12, 0, 0, 0);
        QLabel *label = inlineLabel(block.text, body, quote);
        Labels::tint(label, BUI::text2.resolve(parent));
        layout->addWidget(label);
        return quote;
    }
    case MarkdownBlock::Kind::code: {
        auto *code = new QLabel;
        code->setTextFormat(Qt::PlainText);
        code->setText(block.text);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(12);
        code->setFont(mono);
        code->setContentsMargins(12, 12, 12, 12);
        code->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return new Well(code, 1.0, parent);
    }
    case MarkdownBlock::Kind::table: {
        auto *grid = new QWidget;
        auto *layout = new QGridLayout(grid);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->setHorizontalSpacing(16);
        layout->setVerticalSpacing(6);
        // Counts grid rows, not table rows: the header is at 0, the divider takes 1, and table row
        // r from 1 on lands at r + 1.
        int line = 0;
        for (qsizetype r = 0; r < block.rows.size(); ++r) {
            const QFont font = Painting::font(13, r == 0 ? QFont::DemiBold : QFont::Normal);
            for (qsizetype c = 0; c < block.rows[r].size(); ++c) {
                QLabel *cell = inlineLabel(block.rows[r][c], font, grid);
                // inlineLabel() turns wrapping on; without this the size hint would not hold the
                // whole line, and the Well would have nothing to scroll.
                cell->setWordWrap(false);
                layout->addWidget(cell, line, int(c), Qt::AlignLeft | Qt::AlignTop);
            }
            ++line;
            if (r == 0) {
                auto *divider = new QFrame(grid);
                divider->setFrameShape(QFrame::HLine);
                divider->setFixedHeight(1);
                // Only the header is in the grid by now, so the divider spans its columns, and at
                // least one if it has none.
                layout->addWidget(divider, line++, 0, 1, std::max(1, layout->columnCount()));
            }
        }
        return new Well(grid, 0.6, parent);
    }
    }
    return new QWidget(parent);
}

} // namespace

MarkdownView::MarkdownView(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (const MarkdownBlock &block : markdownBlocks(text))
        layout->addWidget(blockView(block, this));
}

} // namespace corvane
