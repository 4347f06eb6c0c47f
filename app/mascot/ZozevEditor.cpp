/*
 * Builds the sheet once from the agent the store holds at construction, then keeps it current in
 * two directions. Changes in the store come in through m_tracker and refresh(), which copies the
 * agent into m_agent and pushes it to the widgets that exist. Edits go out through save(), which
 * compares the typed texts with m_agent by way of changes() and hands the differences to the
 * store. Which cards exist depends on the agent's kind, so the widget pointers may be null and the
 * code after construction tests them.
 */
#include "mascot/ZozevEditor.h"

#include "link/Names.h"

#include "mascot/AgentColors.h"
#include "mascot/AgentWork.h"
#include "mascot/SoftPanel.h"
#include "mascot/ZozevDrawing.h"
#include "mascot/ZozevView.h"
#include "store/Held.h"
#include "store/Store.h"
#include "ui/AccentState.h"
#include "ui/ClosesWithSubject.h"
#include "ui/FollowedText.h"
#include "ui/FormTextField.h"
#include "ui/HandCursor.h"
#include "ui/HexColor.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/PillField.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QTextBlock>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int panelWidth = 320;

// The agent's colour, else the mascot's own cyan.
QColor tintOf(const std::optional<Agent> &agent)
{
    // Three cases end in the cyan: no agent, an agent without a colour, and a colour text that
    // colorFromHex gives no value for.
    const std::optional<QColor> color = agent && agent->color ? colorFromHex(*agent->color) : std::nullopt;
    return color.value_or(ZozevDrawing::cyan);
}

// Trims only spaces and tabs: a name keeps its line breaks.
QString trimSpaces(const QString &text)
{
    // For "  Ana\t" start stops at 2 and end at 5, so mid(2, 3) gives "Ana". When the text is all
    // blanks, start runs up to end, the second loop does not run and the result is empty.
    qsizetype start = 0, end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

// One colour of the palette: a lit ball, ringed in the accent's ink when it is the agent's.
class Swatch : public QAbstractButton {
public:
    // A palette entry whose hex cannot be read is drawn grey.
    Swatch(const AgentColor &entry, QWidget *parent = nullptr)
        : QAbstractButton(parent), m_color(colorFromHex(entry.hex).value_or(Qt::gray))
    {
        setFixedSize(30, 30);
        setToolTip(entry.name);
        setAccessibleName(entry.name);
        setCheckable(true);
        // The swatches do not uncheck one another: refresh() decides which one is ringed, and it
        // must be able to leave them all without a ring.
        setAutoExclusive(false);
        HandCursor::install(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF ball(3, 3, 24, 24);
        QColor shadow = m_color;
        shadow.setAlphaF(0.45f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        // The shadow spans 5.5 to 28.5 from top to bottom and the ball 3 to 27, so once the ball
        // is painted over it a thin rim stays visible below.
        painter.drawEllipse(ball.adjusted(1, 2.5, -1, 1.5));
        // The light sits up and to the left of the ball's centre, at about (10.7, 9.7). The plain
        // colour is reached 8 units from there and the darkened one at 16; the far edge of the
        // ball lies beyond that and keeps the last stop.
        QRadialGradient light(QPointF(3 + 24 * 0.32, 3 + 24 * 0.28), 16);
        light.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.85f));
        light.setColorAt(0.5, m_color);
        light.setColorAt(1, mixed(m_color, Qt::black, 0.25));
        painter.setBrush(light);
        painter.drawEllipse(ball);
        if (isChecked()) {
            // The accent is looked up at each paint rather than stored, so a repaint is enough to
            // take up a new one. The ring's path runs from 1 to 29 and its pen is 2 wide, which
            // just fills the 30-pixel button without being clipped.
            const QColor ink = tones(AccentState::shared().accent()).ink.resolve(this);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(ink, 2));
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    QColor m_color;
};

QLineEdit *field(const QString &title, const QString &prompt, const QString &text)
{
    auto *line = new PillField;
    line->setAccessibleName(title);
    line->setPlaceholderText(prompt);
    line->setText(text);
    return line;
}

QLabel *label(const QString &text, int width = 0)
{
    // A width of 0 leaves the label its natural size. The name and role labels both pass 64, which
    // makes their fields start at the same x although they sit in different cards.
    auto *label = new ToneLabel(text, TextSize::body);
    if (width > 0)
        label->setFixedWidth(width);
    return label;
}

} // namespace

// The mascot on a soft glow of the agent's colour.
class ZozevEditor::Header : public QWidget {
public:
    explicit Header(QWidget *parent = nullptr) : QWidget(parent) { setFixedHeight(164); }
    void setTint(const QColor &tint)
    {
        m_tint = tint;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Gradient stops are fractions of the radius, hence the division by 180 below. The centre
        // follows the widget's size, so it is computed at paint time.
        QRadialGradient glow(QPointF(width() * 0.5, height() * 0.4), 180);
        QColor inner = m_tint, outer = m_tint;
        inner.setAlphaF(0.30f);
        outer.setAlphaF(0.04f);
        // From radius 4 to 180.
        glow.setColorAt(4.0 / 180, inner);
        glow.setColorAt(1, outer);
        painter.fillPath(Painting::rounded(rect(), Radius::xl), glow);
    }

private:
    QColor m_tint = ZozevDrawing::cyan;
};

// m_agent is looked up with m_agentID, not with the parameter, which has been moved from by then.
// This relies on m_agentID being declared before m_agent in the class.
ZozevEditor::ZozevEditor(Store &store, QString agentID, QWidget *parent)
    : QDialog(parent), m_store(store), m_agentID(std::move(agentID)), m_agent(store.agent(m_agentID))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(m_agent ? tr("Perfil de %1").arg(Names::inLine(m_agent->shownName())) : tr("Perfil del agente"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(Space::lg, Space::lg, Space::lg, Space::lg);
    outer->setSpacing(Space::lg);
    // Ties the dialog's size to its layout's size hint, so the sheet grows and shrinks along with
    // the instructions field.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    m_body = new QWidget;
    m_body->setFixedWidth(panelWidth);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::lg);
    // Without an agent the body stays empty. The builders below are called from here alone, and
    // header(), nameCard() and roleCard() dereference m_agent without a test of their own.
    if (m_agent) {
        const Agent::Kind kind = m_agent->kind;
        column->addWidget(header());
        column->addWidget(colorRow(), 0, Qt::AlignHCenter);
        column->addWidget(nameCard());
        // A shell has no role card, so m_role, m_instructions and m_note stay null for it.
        if (kind != Agent::Kind::shell)
            column->addWidget(roleCard());
        if (isDeep(kind))
            column->addWidget(new AgentWork(m_store, m_agentID));
    }
    outer->addWidget(m_body);

    // A sheet cannot be dismissed by clicking beside it: it closes here (or with Escape).
    auto *done = new PillButton(tr("Listo"), PillButton::Kind::primary);
    // As the default button it is also pressed by a Return that reaches QDialog::keyPressEvent,
    // which is why keyPressEvent() below holds some of them back.
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    outer->addWidget(done, 0, Qt::AlignRight);

    // QDialog emits finished for accept and reject alike, so closing with Escape saves the typed
    // texts just as the button does.
    connect(this, &QDialog::finished, this, [this] { save(); });
    // Set up after the cards, because refresh() writes into the widgets they created.
    m_tracker.setUpdate([this] { refresh(); });
    m_tracker.track();
    // An agent that leaves the board takes its editor with it, and what was typed for it goes
    // nowhere: it stands for an agent the runner no longer has here.
    ClosesWithSubject::install(
        this, [held = Held<Agent>(m_store, m_agentID)] { return bool(held); },
        [this] {
            // The order matters: reject() emits finished, which calls save(), and save() sends
            // nothing once m_agent is empty.
            m_agent.reset();
            reject();
        });
}

// Keeps both the glow and the mascot in members, so that refresh() can recolour them together when
// the agent's colour or look changes.
QWidget *ZozevEditor::header()
{
    auto *header = new Header;
    m_header = header;
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 6, 0, 0);
    m_mascot = new ZozevView(124, ZozevMood::ready, ZozevLook::of(*m_agent));
    layout->addWidget(m_mascot, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addStretch(1);
    return header;
}

QWidget *ZozevEditor::colorRow()
{
    auto *row = new SoftPanel(100, 0.07);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(Space::mdPlus, 5, Space::mdPlus, 5);
    layout->setSpacing(Space::mdPlus);
    for (const AgentColor &entry : agentColors()) {
        auto *swatch = new Swatch(entry);
        // The object name is the key by which refresh() finds the agent's swatch. It compares it
        // with the agent's colour in upper case, so the palette's hex texts have to be in upper
        // case to match.
        swatch->setObjectName(entry.hex);
        // Sent at once, even when it is already the agent's colour.
        connect(swatch, &QAbstractButton::clicked, this, [this, hex = entry.hex] {
            if (m_agent)
                m_store.setColor(*m_agent, hex);
            // The click has already toggled this checkable button. Refreshing sets the rings again
            // from the colour the store holds, so a click on the current colour does not take its
            // ring away.
            refresh();
        });
        layout->addWidget(swatch);
    }
    return row;
}

QWidget *ZozevEditor::nameCard()
{
    auto *card = new SoftPanel(Radius::xl, 0.04);
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(Space::lg, Space::lg, Space::lg, Space::lg);
    layout->setSpacing(Space::lg);
    layout->addWidget(label(tr("Nombre"), 64));
    m_name = field(tr("Nombre"), QString(), m_agent->name);
    connect(m_name, &QLineEdit::returnPressed, this, &ZozevEditor::save);
    layout->addWidget(m_name, 1);
    return card;
}

QWidget *ZozevEditor::roleCard()
{
    auto *card = new SoftPanel(Radius::xl, 0.04);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(Space::lg, Space::lg, Space::lg, Space::lg);
    column->setSpacing(Space::mdPlus);
    auto *roleRow = new QHBoxLayout;
    roleRow->setSpacing(Space::lg);
    roleRow->addWidget(label(tr("Rol"), 64));
    m_role = field(tr("Rol"), tr("SEO, backend, revisor…"), m_agent->role.value_or(QString()));
    connect(m_role, &QLineEdit::returnPressed, this, &ZozevEditor::save);
    roleRow->addWidget(m_role, 1);
    column->addLayout(roleRow);
    // Agents that are not deep get the role row alone, and m_instructions and m_note stay null.
    if (!isDeep(m_agent->kind))
        return card;

    auto *instructions = new QVBoxLayout;
    instructions->setSpacing(Space::sm);
    instructions->addWidget(label(tr("Instrucciones")));
    m_instructions = new FormTextField;
    m_instructions->setPlainText(m_agent->instructions.value_or(QString()));
    m_instructions->setAccessibleName(tr("Instrucciones"));
    m_instructions->setPlaceholderText(tr("Lo que debe tener presente siempre, como «responde en español» o «no "
                                          "toques la base de producción»."));
    m_instructions->setFont(Painting::font(TextSize::body));
    m_instructions->setFrameShape(QFrame::NoFrame);
    // The field's own background is made transparent so that the soft panel placed behind it shows
    // through.
    QPalette clear = m_instructions->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_instructions->setPalette(clear);
    // Grows with its text from three lines to eight, then scrolls.
    const auto fit = [edit = m_instructions] {
        // The document's height is used here as a number of lines. A wanted height of 1 still
        // gives three lines, 5 gives five, and 12 gives eight with the scroll bar allowed.
        const int wanted = int(edit->document()->size().height());
        const int lines = std::clamp(wanted, 3, 8);
        edit->setVerticalScrollBarPolicy(wanted > 8 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // The margins above and below the text and one descent are added to the lines, so the last
        // line is not cut at its foot.
        edit->setFixedHeight(lines * edit->fontMetrics().lineSpacing() + 2 * int(edit->document()->documentMargin())
                             + edit->fontMetrics().descent());
    };
    connect(m_instructions->document(), &QTextDocument::contentsChanged, m_instructions, fit);
    connect(m_instructions, &FormTextField::submitted, this, &ZozevEditor::save);
    // The text was set before the signal was connected, so the first fit has to be made by hand.
    fit();
    auto *well = new SoftPanel(Radius::control, 0.07);
    auto *wellLayout = new QVBoxLayout(well);
    wellLayout->setContentsMargins(Space::mdPlus - 4, Space::mdPlus - 4, Space::mdPlus - 4, Space::mdPlus - 4);
    wellLayout->addWidget(m_instructions);
    instructions->addWidget(well);
    m_note = new ToneLabel(QString(), TextSize::micro, QFont::Normal, BUI::text2);
    m_note->setWordWrap(true);
    instructions->addWidget(m_note);
    column->addLayout(instructions);
    return card;
}

void ZozevEditor::refresh()
{
    // When the agent is gone this leaves m_agent and the widgets as they were; closing the sheet
    // is the job of the ClosesWithSubject installed in the constructor.
    const std::optional<Agent> &agent = m_store.agent(m_agentID);
    if (!agent)
        return;
    m_agent = *agent;
    // The texts the user has not typed in show the runner's as they change.
    if (m_name)
        followRunner(m_name, m_agent->name);
    if (m_role)
        followRunner(m_role, m_agent->role.value_or(QString()));
    if (m_instructions)
        followRunner(m_instructions, m_agent->instructions.value_or(QString()));
    if (m_header)
        m_header->setTint(tintOf(m_agent));
    if (m_mascot)
        m_mascot->setLook(ZozevLook::of(*m_agent));
    // The search takes in the buttons at any depth of the body, including those of other child
    // widgets, and skips the ones without an object name. An agent without a colour leaves the
    // swatches unringed.
    for (auto *swatch : m_body->findChildren<QAbstractButton *>())
        if (!swatch->objectName().isEmpty())
            swatch->setChecked(m_agent->color && m_agent->color->toUpper() == swatch->objectName());
    // The wording depends on whether the agent is running: a live one has to be restarted before
    // new instructions reach it.
    if (m_note)
        m_note->setText(isLive(m_agent->status)
                            ? tr("Se aplican la próxima vez que inicie. Reinícialo para usarlas ya.")
                            : tr("Se las pasa al agente cada vez que inicia."));
}

void ZozevEditor::keyPressEvent(QKeyEvent *event)
{
    // Return in the name or role field has saved them: it must not also press "Listo", whose
    // closing would send the same change again before the runner could report it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget *focus = focusWidget();
    // Testing focus first matters when there is no role card: a null focus would otherwise equal
    // the null m_role. The instructions field is not listed, since it saves through its own
    // submitted signal.
    if (enter && focus && (focus == m_name || focus == m_role)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Depends on nothing but its arguments, and an unset member means "leave as it is". For an agent
// named "Ana" with the role "SEO", the texts " Ana " and "" give no name and an empty role, which
// clears it.
ZozevEditor::Changes ZozevEditor::changes(const Agent &agent, const QString &name, const QString &role,
                                          const QString &instructions)
{
    Changes changes;
    const QString newName = trimSpaces(name);
    // A blank name counts as no change, so a name can be replaced here but not removed.
    if (!newName.isEmpty() && newName != agent.name)
        changes.name = newName;
    const QString newRole = role.trimmed();
    // A missing role compares as an empty text, so an empty field does not count as a change for
    // an agent that has none. The instructions follow the same rule.
    if (newRole != agent.role.value_or(QString()))
        changes.role = newRole;
    const QString newInstructions = instructions.trimmed();
    if (newInstructions != agent.instructions.value_or(QString()))
        changes.instructions = newInstructions;
    return changes;
}

void ZozevEditor::save()
{
    if (!m_agent)
        return;
    // Only what the user typed is sent, against what the runner holds now.
    const auto typed = [](const auto *field, const QString &runner) {
        // A field that was not built, or in which typedText finds nothing typed, yields the
        // runner's own text, which changes() then compares with itself.
        return field ? typedText(field).value_or(runner) : runner;
    };
    const Changes send = changes(*m_agent, typed(m_name, m_agent->name),
                                 typed(m_role, m_agent->role.value_or(QString())),
                                 typed(m_instructions, m_agent->instructions.value_or(QString())));
    if (send.name)
        m_store.rename(*m_agent, *send.name);
    // Unset members are passed on unset, so the role and the instructions can be sent
    // independently of each other.
    m_store.setProfile(*m_agent, send.role, send.instructions);
}

} // namespace corvane
