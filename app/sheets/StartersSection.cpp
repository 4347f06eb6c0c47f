/*
 * Shows either the rows of starters or the banner of the conversation being resumed, and writes
 * the user's choice into the sheet's model. refresh() derives what is visible from the model, the
 * snapshot and the stored sessions. A click goes through chosen(), which changes the model first
 * and then calls edited(). The model is given only the session's id, so the section keeps the
 * whole session for the banner's text.
 */
#include "sheets/StartersSection.h"

#include "sheets/NewAgentSheetModel.h"
#include "ui/Accent.h"
#include "ui/AccentState.h"
#include "ui/Arrival.h"
#include "ui/ClearLayout.h"
#include "ui/HandCursor.h"
#include "ui/HoverButton.h"
#include "ui/HoverFill.h"
#include "ui/Icons.h"
#include "ui/LineLimitLabel.h"
#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/TimeAgo.h"
#include "ui/ToneLabel.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The conversation being resumed, on a faint wash of the accent.
class Banner : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The accent is looked up at each paint, so a repaint picks up the current one.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor wash = tones(AccentState::shared().accent()).ink.resolve(this);
        wash.setAlphaF(0.12f);
        painter.fillPath(Painting::rounded(rect(), Radius::control), wash);
    }
};

} // namespace

// One suggestion: its symbol, its label and, for a conversation, how long ago it was.
class StartersSection::Row : public HoverButton {
public:
    Row(const Starter &starter, QWidget *parent = nullptr)
        : HoverButton(parent)
        , m_starter(starter)
        , m_fill(new HoverFill(
              this, [](const QRectF &r) { return Painting::rounded(r, Radius::control); }, std::nullopt, BUI::soft))
    {
        setText(starter.label);
        setFixedHeight(34);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::StrongFocus);
        HandCursor::install(this);
        // updatedAt counts seconds, while Qt wants milliseconds: 1.5 becomes 1500. Rows without a
        // session leave m_when empty, and paintEvent() then gives its room to the label.
        if (starter.session)
            m_when = spanishAgo(QDateTime::fromMSecsSinceEpoch(qint64(starter.session->updatedAt * 1000)),
                                QDateTime::currentDateTime());
    }

    const Starter &starter() const { return m_starter; }

protected:
    // Lays the row out from both ends: the symbol from the left, the time from the right, and the
    // label in what remains between them.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_fill->paint(painter);
        const qreal middle = height() / 2.0;
        qreal x = Space::mdPlus;
        // The 12-wide symbol sits in a 16-wide column, 2 in from each side. In a row 34 high the
        // middle is 17, so its top lands at 11.
        painter.drawPixmap(QPointF(x + 2, middle - 6),
                           Icons::pixmap(m_starter.symbol, 12, BUI::text2.resolve(this), devicePixelRatioF()));
        x += 16 + Space::mdPlus;
        qreal right = width() - Space::mdPlus;
        if (!m_when.isEmpty()) {
            const QFont small = Painting::font(TextSize::small);
            const qreal whenWidth = QFontMetricsF(small).horizontalAdvance(m_when);
            painter.setFont(small);
            painter.setPen(BUI::text3.resolve(this));
            painter.drawText(QRectF(right - whenWidth - 1, 0, whenWidth + 1, height()),
                             Qt::AlignVCenter | Qt::AlignRight, m_when);
            // Moves the label's right edge before the label is elided, so a long label ends short
            // of the time.
            right -= whenWidth + Space::lg;
        }
        const QFont body = Painting::font(TextSize::body);
        painter.setFont(body);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(x, 0, right - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetricsF(body).elidedText(text(), Qt::ElideRight, right - x));
    }

private:
    Starter m_starter;
    HoverFill *m_fill;
    QString m_when;
};

// Members are initialised in the order the header declares them, and m_rows is built on m_list, so
// m_list must stay declared before it. The fields are moved from, so the body has to use m_fields
// and not the parameter.
StartersSection::StartersSection(SheetFields fields, QWidget *parent)
    : QWidget(parent)
    , m_fields(std::move(fields))
    , m_banner(new Banner)
    // The title's first 60 characters show whole: on a second line where one does not hold
    // them beside "Empezar de cero".
    , m_bannerText(new LineLimitLabel(2, TextSize::body, QFont::Medium))
    , m_list(new QWidget)
    , m_rows(new QVBoxLayout(m_list))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::xxs);
    auto *heading = new ToneLabel(tr("Empezar con"), TextSize::small, QFont::Medium, BUI::text3);
    heading->setContentsMargins(Space::mdPlus, 0, Space::mdPlus, Space::xs);
    column->addWidget(heading);

    m_banner->setMinimumHeight(34);
    auto *banner = new QHBoxLayout(m_banner);
    banner->setContentsMargins(Space::mdPlus, Space::xs, Space::mdPlus, Space::xs);
    banner->setSpacing(Space::mdPlus);
    auto *clock = new QLabel;
    clock->setFixedWidth(16);
    clock->setPixmap(Icons::pixmap(QStringLiteral("clock.arrow.circlepath"), 12,
                                   tones(AccentState::shared().accent()).ink.resolve(isDark(palette())), 2));
    banner->addWidget(clock);
    banner->addWidget(m_bannerText, 1);
    auto *fresh = new QPushButton(tr("Empezar de cero"));
    fresh->setFlat(true);
    // Keeps Return in a surrounding dialog from landing on this button as its auto-default.
    fresh->setAutoDefault(false);
    fresh->setFont(Painting::font(TextSize::small, QFont::Medium));
    HandCursor::install(fresh);
    banner->addWidget(fresh);
    column->addWidget(m_banner);

    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(Space::xxs);
    column->addWidget(m_list);

    // Clears the local copy and the model before edited() runs, so whoever reacts to it sees both
    // agree. The prompt is left alone.
    connect(fresh, &QPushButton::clicked, this, [this] {
        m_resuming.reset();
        m_fields.model.setResuming(std::nullopt);
        m_fields.edited();
    });
}

// Only stores the list; the rows change at the next refresh().
void StartersSection::setSessions(QList<PastSession> sessions)
{
    m_sessions = std::move(sessions);
}

// The section is hidden for a shell. For other kinds it shows while a conversation is being
// resumed, whatever the prompt holds, or while the prompt is empty and there is something to
// offer. Choosing a starter with an order fills the prompt, so the next refresh hides the rows.
void StartersSection::refresh()
{
    const NewAgentSheetModel &model = m_fields.model;
    const Snapshot &snapshot = m_fields.snapshot();
    const QList<Starter> offered = Starters::suggestions(model, snapshot, m_sessions);
    // The model decides: once it no longer resumes anything, the copy kept for the banner goes
    // too.
    if (!model.resuming())
        m_resuming.reset();
    // It comes and goes 4 pt above its place, fading.
    Arrival::setShown(
        this, model.kind() != Agent::Kind::shell && (m_resuming || (model.prompt().isEmpty() && !offered.isEmpty())),
        {.scale = 1, .anchor = {0.5, 0.5}, .offset = {0, -4}});
    m_banner->setVisible(m_resuming.has_value());
    m_list->setVisible(!m_resuming);
    if (m_resuming)
        m_bannerText->setFullText(Starters::resuming(*m_resuming));
    // Equal offers keep the existing rows, with their hover and focus. This return must stay below
    // the visibility changes, since the banner can come or go while the offers remain the same.
    if (offered == m_shown)
        return;
    m_shown = offered;
    // A row may be the one whose click brought this change.
    clearLayout(m_rows);
    for (const Starter &starter : offered) {
        auto *row = new Row(starter);
        // The starter is captured by copy, as m_shown is replaced by a later refresh.
        connect(row, &QAbstractButton::clicked, this, [this, starter] { chosen(starter); });
        m_rows->addWidget(row);
    }
}

// m_shown stays filled behind the banner, so the banner has to be checked first.
QStringList StartersSection::rowLabels() const
{
    QStringList labels;
    if (m_resuming)
        return labels;
    for (const Starter &starter : m_shown)
        labels << starter.label;
    return labels;
}

// The first row with this label wins; an unknown label does nothing.
void StartersSection::choose(const QString &label)
{
    for (const Starter &starter : m_shown)
        if (starter.label == label)
            return chosen(starter);
}

// A session takes precedence over an order, and a starter with neither returns without reporting
// an edit. Coming from choose(), `starter` refers into m_shown, so it must not be read after
// edited(), which could lead to a refresh that replaces that list.
void StartersSection::chosen(const Starter &starter)
{
    if (starter.session) {
        m_resuming = starter.session;
        m_fields.model.setResuming(starter.session->id);
    } else if (starter.order) {
        m_fields.model.setPrompt(*starter.order);
    } else {
        return;
    }
    m_fields.edited();
}

} // namespace corvane
