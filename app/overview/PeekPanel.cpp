/*
 * Shows one agent in a card over a dimmed background and lets the user reply, open it or resume
 * it. rebuild replaces the card's upper part when setAgent brings a change, then fillFooter
 * refills the lasting footer and place sizes and centres the card. Layout requests caught by
 * eventFilter run place again as wrapped text settles. Replying, opening and resuming go through
 * the store, and so does close, which clears the peek ID there and doesn't hide the panel itself.
 */
#include "overview/PeekPanel.h"

#include "link/Names.h"

#include "NoticeText.h"
#include "mascot/AgentFaceMark.h"
#include "overview/ClearScroll.h"
#include "overview/MarkdownView.h"
#include "overview/OverlayPainting.h"
#include "store/Store.h"
#include "ui/AccentState.h"
#include "ui/HandCursor.h"
#include "ui/HoverButton.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/ProjectBadge.h"
#include "ui/Theme.h"

#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegion>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace corvane {

namespace {

constexpr int peekRadius = 16;
// paintEvent draws the shadow with this blur and drop, and place works out from the same values
// what to repaint, so a moved card leaves no trace of its old shadow.
constexpr int peekShadowBlur = 40;
constexpr int peekShadowDrop = 18;

// The rounded card behind the panel's parts.
class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = isDark(this);
        painter.fillPath(Painting::rounded(QRectF(rect()), peekRadius), BUI::raised.resolve(dark));
        Painting::strokeInside(painter, QRectF(rect()), peekRadius, BUI::lineStrong.resolve(dark), 1);
    }
    // Stops the press here: passed on, it would reach the panel's mousePressEvent and close the
    // peek. Presses that the card's children leave unhandled end up here too.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
};

// The reply field's soft capsule.
class Capsule : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Painting::capsule(QRectF(rect())), BUI::soft.resolve(this));
    }
};

class CloseButton : public HoverButton {
public:
    explicit CloseButton(QWidget *parent) : HoverButton(parent)
    {
        setFixedSize(26, 26);
        HandCursor::install(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(BUI::soft.resolve(this));
        painter.drawEllipse(QRectF(rect()));
        const QPixmap mark = Icons::pixmap(QStringLiteral("xmark"), 11, BUI::text2.resolve(this), devicePixelRatioF());
        const QSizeF size = mark.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), mark);
    }
};

QWidget *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    QColor color = BUI::line.resolve(parent);
    color.setAlphaF(color.alphaF() * 0.6);
    palette.setColor(QPalette::WindowText, color);
    line->setPalette(palette);
    return line;
}

QLabel *plain(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Left to itself QLabel guesses the format, and a text that looks like HTML would be shown as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

// A text on at most `lines` lines of the width it is given: a longer one ends in "…" rather
// than running past the panel's edge or pushing the lines below it down.
class FittedLabel final : public QLabel {
public:
    FittedLabel(const QString &text, const QFont &font, int lines, QWidget *parent)
        : QLabel(parent), m_text(text), m_lines(lines)
    {
        setTextFormat(Qt::PlainText);
        setFont(font);
        setWordWrap(true);
        setText(text);
    }

    // As wide as the whole text on one line, and content with any less: what is shown follows.
    QSize sizeHint() const override
    {
        // Measured on m_text, since text() may already hold the shortened lines. The extra pixel
        // here is the one resizeEvent takes off, so a label given its full hint keeps its text on
        // one line.
        return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text))) + 1, QLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // Each fit starts from the whole text, so a label that grows again gets its hidden words back.
    void resizeEvent(QResizeEvent *event) override
    {
        // A pixel to spare, so that the label never wraps a line that just fits once more.
        setText(Painting::wrapped(m_text, font(), width() - 1, m_lines).join(u'\n'));
        QLabel::resizeEvent(event);
    }

private:
    QString m_text;
    int m_lines;
};

bool present(const std::optional<QString> &message)
{
    return message && !message->isEmpty();
}

std::optional<QUrl> address(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    // Limited to web addresses, since the result is handed to the desktop, which would pass other
    // schemes to other programs. A refused address gives nullopt and so no footer button.
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return std::nullopt;
    return url;
}

// A scroll area that asks to be as tall as its content, and leaves the limit to the panel,
// which lays its card out at full height first: wrapped Markdown measured at the width it
// has, the inbox card by its own hint.
class ContentHintScroll : public QScrollArea {
public:
    ContentHintScroll(bool byWidth, QWidget *parent) : QScrollArea(parent), m_byWidth(byWidth) {}
    QSize sizeHint() const override
    {
        const QWidget *content = widget();
        if (!content)
            return QScrollArea::sizeHint();
        // With a viewport 640 wide, the Markdown is asked for its height at 640. A widget without
        // a height for its width answers -1, and then its plain size hint serves.
        const int height = m_byWidth ? content->heightForWidth(viewport()->width()) : -1;
        return {QScrollArea::sizeHint().width(), height > 0 ? height : content->sizeHint().height()};
    }

private:
    bool m_byWidth;
};

} // namespace

PeekPanel::PeekPanel(Store &store, OverlayParts parts, Agent agent, QWidget *parent)
    : QWidget(parent), m_store(store), m_parts(std::move(parts)), m_agent(std::move(agent))
{
    setObjectName(QStringLiteral("peek"));
    setFocusPolicy(Qt::StrongFocus);
    m_card = new Card(this);
    m_card->installEventFilter(this);
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_upper = new QVBoxLayout;
    m_upper->setSpacing(0);
    column->addLayout(m_upper, 1);
    column->addWidget(divider(m_card));

    // Made once and kept across rebuild, so a half-typed reply outlives an update of the agent.
    m_footer = new QWidget(m_card);
    auto *row = new QHBoxLayout(m_footer);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    m_field = new Capsule(m_footer);
    m_field->setFixedHeight(30);
    auto *inside = new QHBoxLayout(m_field);
    inside->setContentsMargins(12, 0, 12, 0);
    m_reply = new QLineEdit(m_field);
    m_reply->setPlaceholderText(tr("Responder…"));
    m_reply->setFont(Painting::font(13));
    m_reply->setFrame(false);
    QPalette clear = m_reply->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_reply->setPalette(clear);
    inside->addWidget(m_reply);
    // Return in the field sends and stops there: passed on, it would reach the panel's own
    // Return, which opens the agent once the field is empty.
    m_reply->installEventFilter(this);
    // An edit can switch the main button between opening and sending. fillFooter uses m_main,
    // which is made just below; nothing changes the text before that.
    connect(m_reply, &QLineEdit::textChanged, this, [this] { fillFooter(); });
    m_main = new PillButton(tr("Abrir"), PillButton::Kind::primary, false, m_footer);
    connect(m_main, &QPushButton::clicked, this, &PeekPanel::mainAction);
    column->addWidget(m_footer);
    rebuild();
}

bool PeekPanel::canReply() const
{
    // Status::needsYou is left out: rebuild shows the inbox card then, and the footer goes without
    // the reply field.
    return m_agent.kind != Agent::Kind::shell && (m_agent.status == Status::ready || m_agent.status == Status::running);
}

QList<PillButton *> PeekPanel::footerButtons() const
{
    // fillFooter deletes these buttons on its next run, even on a keystroke in the reply, so don't
    // hold on to the pointers.
    return m_extra;
}

// An equal agent must not reach rebuild, which makes a new scroll area and so loses the scroll
// position.
void PeekPanel::setAgent(const Agent &agent)
{
    // A renamed or restyled project shows at once, as a changed agent does.
    if (agent == m_agent && projectOf(agent) == m_project)
        return;
    m_agent = agent;
    rebuild();
}

std::optional<Project> PeekPanel::projectOf(const Agent &agent) const
{
    for (const Project &project : m_store.snapshot.get().projects)
        if (project.id == agent.projectId)
            return project;
    return std::nullopt;
}

void PeekPanel::rebuild()
{
    m_project = projectOf(m_agent);
    // Deleting the widget also takes it out of m_upper and deletes its children, so the old
    // content doesn't stay beside the new.
    delete m_upperContent;
    m_upperContent = new QWidget(m_card);
    auto *layout = new QVBoxLayout(m_upperContent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A waiting agent gets the inbox card in place of this panel's header, and so without its
    // close button; a press outside the card still closes.
    const bool waiting = m_agent.status == Status::needsYou;
    auto *scroll = new ContentHintScroll(!waiting, m_upperContent);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (waiting) {
        // No parent yet: setWidget hands it to the scroll area, which then owns it. The widget
        // from content() is handed over the same way.
        auto *holder = new QWidget;
        auto *box = new QVBoxLayout(holder);
        box->setContentsMargins(16, 16, 16, 16);
        if (m_parts.inboxCard)
            box->addWidget(m_parts.inboxCard(m_store, m_agent, holder));
        box->addStretch(1);
        scroll->setWidget(holder);
    } else {
        layout->addWidget(header());
        layout->addWidget(divider(m_upperContent));
        QWidget *body = content();
        scroll->setWidget(body);
    }
    clearScroll(scroll);
    // The scroll area keeps its content's changes of size to itself; the card listens.
    scroll->widget()->installEventFilter(this);
    layout->addWidget(scroll, 1);
    m_upper->addWidget(m_upperContent);
    // The footer is filled first because place measures the whole card, footer included.
    fillFooter();
    place();
}

QWidget *PeekPanel::header()
{
    auto *bar = new QWidget(m_upperContent);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(12);
    row->addWidget(new AgentFaceMark(m_agent, 34, bar));
    auto *names = new QVBoxLayout;
    names->setSpacing(3);
    names->addWidget(new FittedLabel(Names::inLine(m_agent.shownName()), Painting::font(16, QFont::DemiBold), 2, bar));
    auto *status = new QHBoxLayout;
    status->setSpacing(6);
    const QColor secondary = BUI::text2.resolve(this);
    if (m_project) {
        status->addWidget(new ProjectBadge(m_store, *m_project, 13, bar));
        status->addWidget(new FittedLabel(Names::inLine(m_project->name), Painting::font(12), 1, bar));
        status->addWidget(plain(QStringLiteral("·"), Painting::font(12), bar));
    }
    QString line = label(m_agent.status);
    // turnTook is read just for a ready agent, and the duration is left out when the store has
    // none for it. The full line is status, duration and model, joined by ' · '.
    if (m_agent.status == Status::ready)
        if (const auto took = m_store.turnTook().find(m_agent.id); took != m_store.turnTook().end())
            line += QStringLiteral(" · ") + QString::fromStdString(boardkit::NoticeText::duration(*took));
    if (m_agent.modelLabel)
        line += QStringLiteral(" · ") + Names::inLine(*m_agent.modelLabel);
    status->addWidget(new FittedLabel(line, Painting::font(12), 1, bar));
    status->addStretch(1);
    for (int i = 0; i < status->count(); ++i)
        if (QWidget *w = status->itemAt(i)->widget())
            Labels::tint(w, secondary);
    names->addLayout(status);
    row->addLayout(names, 1);

    auto *closeButton = new CloseButton(bar);
    closeButton->setToolTip(tr("Cerrar (esc o espacio)"));
    closeButton->setAccessibleName(tr("Cerrar"));
    connect(closeButton, &QAbstractButton::clicked, this, &PeekPanel::close);
    row->addWidget(closeButton, 0, Qt::AlignVCenter);
    return bar;
}

QWidget *PeekPanel::content()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(22, 18, 22, 18);
    const bool has = present(m_agent.lastMessage);
    // Status::needsYou doesn't come here, as rebuild takes the inbox card instead; the default
    // branch serves states such as ready and running.
    switch (m_agent.status) {
    case Status::starting:
    case Status::working: {
        column->setSpacing(12);
        QLabel *phrase = plain(m_agent.workPhrase(), Painting::font(14, QFont::Medium), body);
        phrase->setWordWrap(true);
        Labels::tint(phrase, tones(AccentState::shared().accent()).ink.resolve(this));
        column->addWidget(phrase);
        if (has)
            column->addWidget(new MarkdownView(*m_agent.lastMessage, body));
        break;
    }
    case Status::error: {
        column->setSpacing(10);
        // m_parts.cause may be empty; the status label then stands in.
        QLabel *cause = plain(m_parts.cause ? m_parts.cause(m_agent) : label(m_agent.status), Painting::font(14), body);
        cause->setWordWrap(true);
        column->addWidget(cause);
        if (has) {
            auto *message = new MarkdownView(*m_agent.lastMessage, body);
            auto *dim = new QGraphicsOpacityEffect(message);
            dim->setOpacity(0.8);
            message->setGraphicsEffect(dim);
            column->addWidget(message);
        }
        break;
    }
    default:
        if (has) {
            column->addWidget(new MarkdownView(*m_agent.lastMessage, body));
        } else {
            QLabel *none = plain(tr("Todavía sin mensajes"), Painting::font(14), body);
            Labels::tint(none, BUI::text3.resolve(this));
            column->addWidget(none);
        }
    }
    // Takes up spare height, keeping a short message at the top.
    column->addStretch(1);
    return body;
}

void PeekPanel::fillFooter()
{
    auto *row = static_cast<QHBoxLayout *>(m_footer->layout());
    // The old buttons go first: deleting a widget drops its layout item, so the loop below meets
    // no dead widget. That loop deletes layout items, not widgets, so m_field and m_main live on
    // and can be added again after the new buttons.
    qDeleteAll(m_extra);
    m_extra.clear();
    while (row->count() > 0)
        delete row->takeAt(0);
    const auto add = [&](const QString &text, const QString &symbol, std::function<void()> action) {
        auto *button = new PillButton(text, PillButton::Kind::outline, false, m_footer);
        button->setSymbol(symbol);
        connect(button, &QPushButton::clicked, this, std::move(action));
        m_extra.append(button);
        row->addWidget(button);
    };
    // The address is copied into the action, so a click opens the one this button was built for,
    // whatever m_agent holds by then.
    if (const std::optional<QUrl> artifact = address(m_agent.artifactUrl))
        add(tr("Abrir artifact"), QStringLiteral("arrow.up.right.square"),
            [artifact] { QDesktopServices::openUrl(*artifact); });
    if (m_agent.pullRequest)
        if (const std::optional<QUrl> pull = address(m_agent.pullRequest->url))
            add(tr("Ver PR #%1").arg(m_agent.pullRequest->number), QStringLiteral("arrow.triangle.pull"),
                [pull] { QDesktopServices::openUrl(*pull); });
    if (m_agent.status == Status::error)
        add(tr("Reanudar"), QStringLiteral("arrow.clockwise"), [this] {
            m_store.resume(m_agent);
            close();
        });
    const bool reply = canReply();
    m_field->setVisible(reply);
    // Either the field or the stretch takes the spare width, which keeps m_main at the right edge.
    if (reply)
        row->addWidget(m_field, 1);
    else
        row->addStretch(1);
    // The same test as in mainAction; change the two together.
    const bool sends = reply && !m_reply->text().isEmpty();
    m_main->setText(sends ? tr("Enviar") : tr("Abrir"));
    m_main->setToolTip(sends ? tr("Mandar la orden (↩)") : tr("Abrir el agente llenando la ventana (↩)"));
    row->addWidget(m_main);
}

void PeekPanel::mainAction()
{
    if (canReply() && !m_reply->text().isEmpty()) {
        send();
        return;
    }
    // Copied before close, so the focus below doesn't depend on m_agent once the store has been
    // told.
    const QString id = m_agent.id;
    close();
    m_store.focus(id);
}

// Reached from Return in the field or from mainAction. The text is trimmed first, so blanks alone
// count as empty and open the agent, while '  hola ' is ordered as 'hola'.
void PeekPanel::send()
{
    const QString text = m_reply->text().trimmed();
    const QString id = m_agent.id;
    if (text.isEmpty()) {
        close();
        m_store.focus(id);
        return;
    }
    m_store.order(id, text);
    // Fires textChanged, so fillFooter turns the main button back to opening.
    m_reply->clear();
    close();
}

void PeekPanel::close()
{
    m_store.setPeekID(std::nullopt);
}

void PeekPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.28)));
    // Drawn by the panel, as the card can't paint outside its own rectangle.
    OverlayPainting::softShadow(painter, QRectF(m_card->geometry()), peekRadius, peekShadowBlur, peekShadowDrop, 0.28);
}

// Presses on the card stop in Card, so one that arrives here fell outside it.
void PeekPanel::mousePressEvent(QMouseEvent *)
{
    close();
}

void PeekPanel::keyPressEvent(QKeyEvent *event)
{
    // Gets the keys that the focused child didn't take: Space in the reply field is typed there,
    // and Return in it ends in eventFilter.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Space: close(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: mainAction(); return;
    default: QWidget::keyPressEvent(event);
    }
}

void PeekPanel::resizeEvent(QResizeEvent *)
{
    place();
}

void PeekPanel::place()
{
    // At least 24 stays free on each side: a width of 1000 gives a card of 680 at left 160, and
    // 600 gives 552 at 24. A panel 48 wide or less has no room, and nothing is placed.
    const int cardWidth = std::min(width() - 48, 680);
    if (cardWidth <= 0)
        return;
    const int maxHeight = int(0.8 * height());
    const int left = (width() - cardWidth) / 2;
    const QRect before = m_card->geometry();
    // Laid out once at full height so the message knows its width, then as tall as it needs.
    m_card->setGeometry(left, 0, cardWidth, maxHeight);
    // Layout items keep a widget's size hint until it says it changed.
    if (m_upperContent)
        if (auto *scroll = m_upperContent->findChild<QScrollArea *>())
            scroll->updateGeometry();
    m_card->layout()->invalidate();
    m_card->layout()->activate();
    // With a height of 900 the limit is 720: a card asking for 400 gets it, at top 250, and one
    // asking for 1000 gets 720 and scrolls.
    const int cardHeight = std::min(maxHeight, m_card->layout()->sizeHint().height());
    m_card->setGeometry(left, (height() - cardHeight) / 2, cardWidth, cardHeight);
    m_placedHeight = cardHeight;
    // Moving the card doesn't repaint the whole shadow, which belongs to the panel, so both the
    // old and the new shadow areas are asked for.
    if (m_card->geometry() != before)
        update(QRegion(OverlayPainting::softShadowArea(before, peekShadowBlur, peekShadowDrop))
               + OverlayPainting::softShadowArea(m_card->geometry(), peekShadowBlur, peekShadowDrop));
}

bool PeekPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_reply && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            send();
            return true;
        }
    }
    // Wrapped text settles its height once it knows its width: the card follows, until its
    // height stops changing.
    if (event->type() == QEvent::LayoutRequest && !m_placing) {
        // place activates layouts, which can bring layout requests back here; the flag keeps those
        // from starting place again inside itself.
        m_placing = true;
        const int before = m_placedHeight;
        place();
        // One more pass waits in the queue until this event is done, as the text may settle
        // differently in the new height. An unchanged height asks for no further pass.
        if (m_placedHeight != before)
            QMetaObject::invokeMethod(this, &PeekPanel::place, Qt::QueuedConnection);
        m_placing = false;
    }
    // Returns false, so the watched widget still gets the layout request and lays itself out.
    return QWidget::eventFilter(watched, event);
}

} // namespace corvane
