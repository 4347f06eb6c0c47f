/*
 * Builds the pieces of a settings page: a group stacks an optional title, a rounded panel and an
 * optional footer, while rows and blocks are the cells placed in it. Items given to the group go
 * to its panel, which inherits the column and its separators and adds the painted ground. Colours
 * are resolved while painting, so a repaint picks up the current look.
 */
#include "ui/SettingsBlocks.h"

#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/Separated.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

namespace {

class Panel : public Separated {
public:
    // The factory receives the column as parent, so each hairline is owned by the panel it
    // divides.
    explicit Panel(QWidget *parent) : Separated([](QWidget *p) { return new Hairline(p); }, parent) {}

    // Points at a shared colour and owns nothing; a plain field, so whoever changes it must also
    // ask for a repaint.
    const AdaptiveColor *ground = &BUI::group;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Painting::rounded(rect(), Radius::xl), ground->resolve(this));
        // The group's grey lies a few steps from the window's: its edge keeps it apart.
        Painting::strokeInside(painter, rect(), Radius::xl, BUI::line.resolve(this), 1);
    }
};

class IconTile : public QWidget {
public:
    IconTile(const QString &symbol, QWidget *parent) : QWidget(parent), m_symbol(symbol) { setFixedSize(34, 34); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = isDark(this);
        painter.fillPath(Painting::rounded(rect(), Radius::lg), BUI::raised.resolve(dark));
        Painting::strokeInside(painter, rect(), Radius::lg, BUI::line.resolve(dark), 1);
        const QPixmap icon = Icons::pixmap(m_symbol, 14, BUI::text2.resolve(dark), devicePixelRatioF());
        // Centres the 14 pt icon in the 34 pt tile: (34 - 14) / 2 = 10 on each side.
        painter.drawPixmap(QPointF(10, 10), icon);
    }

private:
    QString m_symbol;
};

// Secondary text for footers and descriptions; word wrap lets it grow in height instead of forcing
// its parent wider.
ToneLabel *wrapping(const QString &text, qreal size, QWidget *parent)
{
    auto *label = new ToneLabel(text, size, QFont::Normal, BUI::text2, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

SettingsGroup::SettingsGroup(const QString &title, const QString &footer, QWidget *parent)
    : QWidget(parent), m_items(new Panel(this))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(Space::md);
    if (!title.isEmpty()) {
        auto *label = new ToneLabel(title, TextSize::body, QFont::Medium, BUI::text2, this);
        // Insets the title from the panel's edge through the label's own margins, since the stack
        // has none and the panel must span the full width.
        label->setContentsMargins(Space::lg, 0, Space::lg, 0);
        stack->addWidget(label);
    }
    stack->addWidget(m_items);
    if (!footer.isEmpty()) {
        auto *label = wrapping(footer, TextSize::small, this);
        label->setContentsMargins(Space::lg, 0, Space::lg, 0);
        stack->addWidget(label);
    }
}

void SettingsGroup::addItem(QWidget *item)
{
    m_items->addItem(item);
}

void SettingsGroup::setInSheet()
{
    // The cast holds because the constructor makes m_items a Panel and nothing reassigns it; the
    // field is typed as the base since Panel is local to this file.
    static_cast<Panel *>(m_items)->ground = &BUI::well;
    m_items->update();
}

QWidget *SettingsGroup::panel() const
{
    return m_items;
}

// Counts the separators made, including those hidden along with their items: three items give 2
// even when one is hidden.
int SettingsGroup::separatorCount() const
{
    return m_items->separatorCount();
}

SettingsRow::SettingsRow(const QString &title, const QString &about, const QString &icon, QWidget *control,
                         QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(58);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Space::lgPlus, Space::lg - Space::nudge, Space::lgPlus, Space::lg - Space::nudge);
    row->setSpacing(Space::lgPlus);
    // An empty icon name adds no tile at all, so the texts start at the row's left margin.
    if (!icon.isEmpty())
        row->addWidget(new IconTile(icon, this), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    auto *titleLabel = new ToneLabel(title, TextSize::emphasis, QFont::Medium, std::nullopt, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    // A long title gives way to the control by wrapping: the row never asks for more than the
    // window's width, where the control would be cut at the edge.
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    if (!about.isEmpty())
        texts->addWidget(wrapping(about, TextSize::small, this));
    // The stretch of 1 gives the texts the width left over by the icon and the control, which
    // pushes the control to the trailing edge.
    row->addLayout(texts, 1);
    // At least 12 pt between the texts and the control (the row's 14 pt spacing covers it).
    if (control)
        row->addWidget(control, 0, Qt::AlignVCenter);
}

// The layout takes the content over as a child of this block, so the block deletes it.
SettingsBlock::SettingsBlock(QWidget *content, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Space::lg, Space::lg, Space::lg, Space::lg);
    layout->addWidget(content);
}

} // namespace corvane
