#include "shell/InboxCard.h"

#include "link/Names.h"

#include "mascot/ZozevAvatar.h"
#include "store/Desktop.h"
#include "store/Store.h"
#include "ui/CutLabel.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/ProjectBadge.h"
#include "ui/QuietButton.h"
#include "ui/Sending.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

const AdaptiveColor primary85{QColor(0, 0, 0, 217), QColor(255, 255, 255, 217)};

// A label of runner or agent text: never read as markup.
ToneLabel *plain(const QString &text, qreal size, QFont::Weight weight, std::optional<AdaptiveColor> tone)
{
    auto *label = new ToneLabel(text, size, weight, tone);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// At most `lines` lines of wrapped text; the rest is cut at the bottom.
ToneLabel *paragraph(const QString &text, int lines)
{
    ToneLabel *label = plain(text, TextSize::body, QFont::Normal, primary85);
    label->setWordWrap(true);
    label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * lines + 2);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

WrappedCode::WrappedCode(const QString &text, QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A long token (a path, a key, base64) breaks anywhere rather than running out of sight.
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(TextSize::small);
    setFont(mono);
    document()->setDocumentMargin(0);
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF &size) { setFixedHeight(int(std::ceil(size.height()))); });
    setPlainText(text);
}

QSize WrappedCode::sizeHint() const
{
    // Any width will do: the text wraps to what the card gives it.
    return {120, height()};
}

CodeBlock::CodeBlock(const Excerpt &excerpt, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Space::mdPlus, Space::mdPlus, Space::mdPlus, Space::mdPlus);
    layout->setSpacing(Space::xs);
    layout->addWidget(new WrappedCode(excerpt.text));
    if (excerpt.hiddenLines > 0)
        layout->addWidget(plain(excerpt.hiddenMark(), TextSize::small, QFont::Medium, BUI::text2));
}

void CodeBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ground = palette().color(QPalette::WindowText);
    ground.setAlphaF(0.07);
    painter.fillPath(Painting::rounded(rect(), Radius::control), ground);
}

InboxCard::InboxCard(Store &store, Agent agent, bool marked, QWidget *parent)
    : QWidget(parent), m_store(store), m_agent(std::move(agent)), m_marked(marked), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    m_tracker.setUpdate([this] { rebuild(); });
    m_tracker.track();
}

void InboxCard::rebuild()
{
    InboxCardModel model = InboxCardModel::of(m_agent, m_store.unseen(), m_store.snapshot().projects);
    // Most snapshots change other agents: keep the card (and its focus and selection) as it is.
    if (m_body && model == m_model)
        return;
    m_model = std::move(model);
    setAccessibleName(tr("%1, %2").arg(Names::oneLine(m_agent.shownName()), m_model.state));

    if (m_body) {
        // Rebuilt from a queued change, possibly after a press on one of its buttons.
        m_body->hide();
        m_body->deleteLater();
    }
    m_allow = nullptr;
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::lg);
    column->addWidget(header());
    if (m_model.answerable)
        column->addWidget(request());
    else if (const auto text = m_model.middleText())
        column->addWidget(paragraph(*text, m_model.middleLines()));
    if (QWidget *row = links())
        column->addWidget(row);
    // A click on a button leaves the keyboard with the list around the card, where the arrows
    // move the mark; Tab still reaches every button.
    for (QAbstractButton *button : m_body->findChildren<QAbstractButton *>())
        button->setFocusPolicy(Qt::TabFocus);
    m_layout->addWidget(m_body);
    update();
}

QWidget *InboxCard::header()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::mdPlus);
    layout->addWidget(new ZozevAvatar(ZozevLook::of(m_agent), 28, ZozevLevel::chip, moodFor(m_agent.status)));

    // A long agent or project name ends in "…" beside the buttons; why the agent is listed
    // always shows whole.
    const auto name = [](const QString &text, qreal size, QFont::Weight weight, std::optional<AdaptiveColor> tone) {
        auto *label = new CutLabel(text, size, weight, std::move(tone));
        label->setTextFormat(Qt::PlainText);
        label->setMaximumWidth(label->fontMetrics().horizontalAdvance(text) + 1);
        return label;
    };
    auto *names = new QVBoxLayout;
    names->setSpacing(Space::nudge);
    names->addWidget(name(Names::inLine(m_agent.shownName()), TextSize::emphasis, QFont::DemiBold, std::nullopt));
    // The project's badge, then its name, "·" and why the agent is listed.
    auto *where = new QHBoxLayout;
    where->setSpacing(Space::xs + Space::nudge);
    if (m_model.project) {
        where->addWidget(new ProjectBadge(m_store, *m_model.project, TextSize::small));
        where->addWidget(name(Names::inLine(m_model.project->name), TextSize::small, QFont::Normal, BUI::text2), 1);
    }
    // The reason takes the room the name leaves.
    where->addWidget(plain(QStringLiteral("· ") + m_model.state, TextSize::small, QFont::Normal, BUI::text2));
    names->addLayout(where);
    layout->addLayout(names, 1);
    layout->addSpacing(Space::md);

    const QString id = m_agent.id;
    if (m_model.unseen) {
        QPushButton *seen = quietButton(tr("Marcar como revisado"));
        connect(seen, &QPushButton::clicked, this, [this, id] { m_store.markSeen(id); });
        layout->addWidget(seen);
    }
    auto *open = new PillButton(m_model.headerButton, PillButton::Kind::soft, true);
    connect(open, &QPushButton::clicked, this, [this, id] { m_store.focus(id); });
    layout->addWidget(open);
    return row;
}

QWidget *InboxCard::request()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::sm);
    column->addWidget(plain(m_model.asks(), TextSize::small, QFont::Normal, BUI::text2));
    if (const auto subject = m_model.subject())
        column->addWidget(new CodeBlock(*subject));
    if (const auto change = m_model.changeBlock())
        column->addWidget(new CodeBlock(*change));
    if (const auto description = m_model.description()) {
        ToneLabel *label = plain(*description, TextSize::small, QFont::Normal, BUI::text2);
        label->setWordWrap(true);
        column->addWidget(label);
    }

    auto *answers = new QHBoxLayout;
    answers->setSpacing(Space::md);
    answers->addStretch(1);
    auto *deny = new PillButton(tr("No permitir"), PillButton::Kind::soft);
    auto *always = new PillButton(tr("Permitir en esta sesión"), PillButton::Kind::soft);
    always->setToolTip(tr("Permite esta herramienta sin volver a preguntar hasta que termine la sesión"));
    auto *allow = new PillButton(tr("Permitir"), PillButton::Kind::primary);
    if (m_marked)
        allow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    m_allow = allow;
    // While an answer to this question is on its way, from here, the peek or a notice, none
    // goes again: the one sent turns, the others wait.
    const QString agentID = m_agent.id;
    const QString questionID = m_model.question->id;
    const auto offer = [&](PillButton *button, const QString &decision) {
        connect(button, &QPushButton::clicked, this, [this, decision] { answer(decision); });
        followSending(button, m_store, [&store = m_store, agentID, questionID, decision] {
            return sendingOf(store.answering(agentID, questionID), decision);
        });
        answers->addWidget(button);
    };
    offer(deny, QStringLiteral("deny"));
    offer(always, QStringLiteral("always"));
    offer(allow, QStringLiteral("allow"));
    column->addLayout(answers);
    return box;
}

void InboxCard::answer(const QString &decision)
{
    // The question this card shows, never whatever the agent asks by the time of the press.
    if (m_model.question)
        m_store.answer(m_agent.id, m_model.question->id, decision, std::nullopt, std::nullopt);
    emit answered();
}

QWidget *InboxCard::links()
{
    const auto pullRequest = m_model.pullRequestLink();
    const auto artifact = m_model.artifactLink();
    if (!pullRequest && !artifact)
        return nullptr;
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::md);
    const auto addLink = [&](const QString &title, const QUrl &url) {
        auto *button = new PillButton(title, PillButton::Kind::soft, true);
        connect(button, &QPushButton::clicked, this, [this, url] { m_store.services().desktop->openUrl(url); });
        layout->addWidget(button);
    };
    if (pullRequest)
        addLink(m_model.pullRequestTitle(), *pullRequest);
    if (artifact)
        addLink(tr("Abrir artifact"), *artifact);
    layout->addStretch(1);
    return row;
}

void InboxCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    painter.fillPath(Painting::rounded(box, Radius::card), Theme::tile.resolve(this));
    QColor border;
    if (m_agent.status == Status::needsYou) {
        border = Theme::luceroRing.resolve(this);
        border.setAlphaF(m_marked ? 0.95 : 0.5);
    } else {
        border = palette().color(QPalette::WindowText);
        border.setAlphaF(0.08);
    }
    Painting::strokeInside(painter, box, Radius::card, border, m_marked ? 2 : 1);
}

} // namespace corvane
