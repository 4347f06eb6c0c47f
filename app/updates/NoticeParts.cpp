#include "updates/NoticeParts.h"

#include "ui/AccentState.h"
#include "ui/CutLabel.h"
#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/QuietButton.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"
#include "ui/WrappedText.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane {

namespace NoticeParts {

QLabel *label(const QString &text, qreal pointSize, QFont::Weight weight, bool secondary)
{
    // A secondary line takes its grey from the look it is shown in, and again when the look
    // changes: one fixed when the label was made stays dark on the dark look's ground.
    if (secondary)
        return new ToneLabel(text, pointSize, weight, BUI::text3);
    auto *label = new QLabel(text);
    // Runner, feed and account texts reach these labels: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Painting::font(pointSize, weight));
    return label;
}

QLabel *inAccent(std::function<QPixmap(const QColor &accent)> draw)
{
    auto *label = new QLabel;
    const auto show = [label, draw = std::move(draw)] { label->setPixmap(draw(Theme::ring())); };
    show();
    QObject::connect(&AccentState::shared(), &AccentState::accentChanged, label, show);
    return label;
}

namespace {
constexpr int popupWidth = 300;
constexpr int popupInset = 14;
} // namespace

QFrame *detailPopup(QWidget *anchor)
{
    auto *popup = new QFrame(anchor, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    popup->setFixedWidth(popupWidth);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(popupInset, popupInset, popupInset, popupInset);
    layout->setSpacing(12);
    return popup;
}

QVBoxLayout *column(QFrame *popup)
{
    return static_cast<QVBoxLayout *>(popup->layout());
}

void addTitle(QVBoxLayout *column, const QString &title, const QString &subtitle)
{
    auto *heading = new QVBoxLayout;
    heading->setSpacing(2);
    heading->addWidget(label(title, 13, QFont::DemiBold));
    QLabel *second = label(subtitle, 12, QFont::Normal, true);
    second->setWordWrap(true);
    heading->addWidget(second);
    column->addLayout(heading);
}

namespace {

// The dot before a note: 4 across, its bottom 3 above the note's first baseline.
class NoteDot : public QWidget {
public:
    explicit NoteDot(const QFont &font)
    {
        const int baseline = QFontMetrics(font).ascent();
        setFixedSize(4, baseline - 3);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(BUI::text3.resolve(this));
        painter.drawEllipse(QRectF(0, height() - 4, 4, 4));
    }
};

} // namespace

QWidget *notesList(const QStringList &notes, const QWidget *near)
{
    auto *list = new QWidget;
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const QString &note : notes) {
        // The text wraps beside its dot, never under it.
        auto *row = new QHBoxLayout;
        row->setSpacing(7);
        // A word longer than the line (an address) breaks where it must, so every note keeps to
        // the popover's width.
        auto *text = new WrappedText(note, Painting::font(12));
        row->addWidget(new NoteDot(text->font()), 0, Qt::AlignTop);
        row->addWidget(text, 1);
        layout->addLayout(row);
    }
    auto *scroll = new QScrollArea;
    // The notes take the width the scroll bar leaves them, and wrap within it.
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // What the screen leaves beside the popup's other parts, within sensible bounds.
    const QScreen *screen = near->screen();
    const int room = screen ? std::clamp(screen->availableGeometry().height() - 380, 120, 320) : 320;
    scroll->setFixedHeight(std::min(room, list->heightForWidth(popupWidth - 2 * popupInset)));
    return scroll;
}

void addDivider(QVBoxLayout *column)
{
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Mid));
    divider->setPalette(palette);
    column->addWidget(divider);
}

QHBoxLayout *footRow(QVBoxLayout *column, const QString &link, std::function<void()> open)
{
    auto *row = new QHBoxLayout;
    if (open) {
        QPushButton *button = quietButton(link);
        button->setStyleSheet(
            QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }").arg(Theme::ring().name()));
        QObject::connect(button, &QPushButton::clicked, button, std::move(open));
        row->addWidget(button);
    }
    row->addStretch();
    column->addLayout(row);
    return row;
}

QPoint besideWithin(const QRect &anchor, const QSize &popup, const QRect &screen)
{
    // Past the anchor's trailing edge, else before its leading edge, centred on it; then moved
    // as little as it takes to stay whole on the screen.
    int x = anchor.right() + 1;
    if (x + popup.width() > screen.right() + 1)
        x = anchor.left() - popup.width();
    const int y = anchor.center().y() - popup.height() / 2;
    const auto within = [](int at, int size, int from, int to) { return std::max(from, std::min(at, to + 1 - size)); };
    return {within(x, popup.width(), screen.left(), screen.right()),
            within(y, popup.height(), screen.top(), screen.bottom())};
}

void keepBeside(QWidget *anchor, QFrame *popup)
{
    // Wrapped lines make the height follow the width: taken at the popup's fixed width, not at
    // the width its size hint guesses, so that no empty band spreads between the lines.
    popup->resize(popup->width(), popup->heightForWidth(popup->width()));
    const QRect row(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QScreen *screen = anchor->screen();
    popup->move(screen ? besideWithin(row, popup->size(), screen->availableGeometry()) : row.topRight());
}

void showBeside(QWidget *anchor, QFrame *popup)
{
    // Placed once its window exists, so that the window system takes the place as given.
    popup->winId();
    keepBeside(anchor, popup);
    popup->show();
}

} // namespace NoticeParts

NoticeRow::NoticeRow(const QString &symbol, const QString &title, const QString &subtitle, Fill fillDetail,
                     QWidget *parent)
    : QWidget(parent), m_fillDetail(std::move(fillDetail))
{
    QGridLayout *layout = grid();
    QLabel *icon = NoticeParts::inAccent([symbol](const QColor &accent) { return Icons::pixmap(symbol, 14, accent); });
    icon->setFixedWidth(22);
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon, 0, 0, 2, 1);
    // A narrow column cuts the lines with "…": the detail says it all.
    layout->addWidget(new CutLabel(title, 13, QFont::Medium), 0, 1);
    layout->addWidget(new CutLabel(subtitle, 11, QFont::Normal, BUI::text3), 1, 1);
    setMinimumHeight(42);
}

NoticeRow::NoticeRow(QWidget *leading, const QString &title, QWidget *trailing, Fill fillDetail, QWidget *parent)
    : QWidget(parent), m_fillDetail(std::move(fillDetail))
{
    QGridLayout *layout = grid();
    leading->setFixedWidth(20);
    layout->addWidget(leading, 0, 0, Qt::AlignCenter);
    layout->addWidget(new CutLabel(title, 13), 0, 1);
    layout->addWidget(trailing, 0, 2, Qt::AlignVCenter);
    setMinimumHeight(30);
}

QGridLayout *NoticeRow::grid()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(7, 4, 7, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(1);
    grid->setColumnStretch(1, 1);
    setCursor(Qt::PointingHandCursor);
    return grid;
}

void NoticeRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        openDetail();
    QWidget::mousePressEvent(event);
}

void NoticeRow::openDetail()
{
    delete m_detail;
    m_detail = NoticeParts::detailPopup(this);
    m_fillDetail(m_detail, NoticeParts::column(m_detail));
    NoticeParts::showBeside(this, m_detail);
}

} // namespace corvane
