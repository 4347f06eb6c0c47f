/*
 * Builds the parts of a form from which a new agent is launched: the order with its run chips, the
 * place, a command of one's own and a folding box of options. The sections keep no choices of
 * their own. Each holds a SheetFields whose model is a reference, so they read and write the same
 * one. A user's change is written to that model first and announced with edited() after it;
 * refresh() carries the model back into the widgets. Because refresh() also sets widgets that
 * report changes, it compares texts before setting them or blocks signals, so that showing a value
 * is not taken for a new edit.
 */
#include "sheets/NewAgentSections.h"

#include "sheets/NewAgentChoices.h"
#include "sheets/NewAgentLaunch.h"
#include "sheets/NewAgentSheetModel.h"
#include "ui/Accent.h"
#include "ui/AccentState.h"
#include "ui/Arrival.h"
#include "ui/ChipPicker.h"
#include "ui/ChipRow.h"
#include "ui/FocusMark.h"
#include "ui/FormLineField.h"
#include "ui/HandCursor.h"
#include "ui/HoverButton.h"
#include "ui/HoverFill.h"
#include "ui/Icons.h"
#include "ui/Motion.h"
#include "ui/Painting.h"
#include "ui/PillToggle.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

constexpr int orderMinLines = 3;
constexpr int orderMaxLines = 10;

// A 1 pt line in the box's line colour, indented from the left.
class Hairline : public QWidget {
public:
    explicit Hairline(int indent, QWidget *parent = nullptr) : QWidget(parent), m_indent(indent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Moving only the left edge makes the indent; the right end still reaches the widget's
        // edge. The colour is resolved at each paint rather than kept, so the next paint picks up
        // a changed one.
        QPainter(this).fillRect(rect().adjusted(m_indent, 0, 0, 0), BUI::line.resolve(this));
    }

private:
    int m_indent;
};

// A rounded well in the sheet's inset colour, outlined in its line colour.
class Well : public QWidget {
public:
    // A line of std::nullopt leaves the well without an outline, as the command field uses it; the
    // options box passes a colour.
    Well(qreal radius, AdaptiveColor fill, std::optional<AdaptiveColor> line, QWidget *parent = nullptr)
        : QWidget(parent), m_radius(radius), m_fill(fill), m_line(std::move(line))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Painting::rounded(rect(), m_radius), m_fill.resolve(this));
        if (m_line)
            Painting::strokeInside(painter, rect(), m_radius, m_line->resolve(this), 1);
    }

private:
    qreal m_radius;
    AdaptiveColor m_fill;
    std::optional<AdaptiveColor> m_line;
};

// A title over a quieter second line: the label of a switch in the options box.
QWidget *switchLabel(const QString &title, ToneLabel **note)
{
    // The column starts without a parent and gets one from the row's layout. The note is handed
    // back through the pointer because its text is not known yet: refresh() sets it later, and the
    // label lives as long as this column.
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::xxs);
    layout->addWidget(new ToneLabel(title, TextSize::body));
    *note = new ToneLabel(QString(), TextSize::small, QFont::Normal, BUI::text3);
    (*note)->setWordWrap(true);
    layout->addWidget(*note);
    return column;
}

// One row of the options box; rows after the first start with a hairline.
QWidget *boxRow(QWidget *content, bool first, QMargins margins, int minimumHeight)
{
    // The hairline sits inside the row, not between rows, so hiding a row takes its line away too
    // and no double line is left where a middle row is missing.
    auto *row = new QWidget;
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!first)
        column->addWidget(new Hairline(Space::lgPlus));
    auto *inner = new QWidget;
    // A height of 0 leaves the row to its content and margins, which rows with a wrapping note
    // need; the single-line rows pass 44.
    inner->setMinimumHeight(minimumHeight);
    auto *layout = new QHBoxLayout(inner);
    layout->setContentsMargins(margins);
    layout->addWidget(content);
    column->addWidget(inner);
    return row;
}

// Lets the well behind the field show through. The palette is copied from the field and only its
// Base role changed, so the text and selection colours stay as they were.
void setPlainOnly(QLineEdit *field)
{
    field->setFrame(false);
    QPalette clear = field->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(clear);
}

} // namespace

// ---- The first order ----

OrderField::OrderField(QWidget *parent) : FormTextField(parent)
{
    setAccessibleName(tr("Orden"));
    setPlaceholderText(tr("¿Qué quieres que haga? Puedes dejarlo vacío y escribirle en su tarjeta."));
    setFont(Painting::font(TextSize::emphasis));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport is a widget of its own with its own background, so clearing the palette's Base
    // is not enough to let the box's fill be seen.
    viewport()->setAutoFillBackground(false);
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    // fit() counts whole lines and adds no document margin, so the margin has to be 0 for its
    // height to match the text.
    document()->setDocumentMargin(0);
    // contentsChanged does not fire for a document that is already empty, hence the direct call
    // that gives the field its first height.
    connect(document(), &QTextDocument::contentsChanged, this, &OrderField::fit);
    fit();
}

// Sets the height from the number of lines, held between the two limits. One line still gives 3
// lines of height, 7 lines give 7, and 14 give 10 with the scroll bar allowed. The bar stays off
// up to and including 10 lines, since the field is then as tall as its text. The added descent
// leaves a little room under the last line.
void OrderField::fit()
{
    // The plain-text layout measures the document in lines, wrapped ones included.
    const int lines = int(document()->size().height());
    setVerticalScrollBarPolicy(lines > orderMaxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int shown = std::clamp(lines, orderMinLines, orderMaxLines);
    setFixedHeight(shown * fontMetrics().lineSpacing() + fontMetrics().descent());
}

OrderBox::OrderBox(SheetFields fields, QWidget *parent)
    : QWidget(parent)
    , m_fields(std::move(fields))
    , m_field(new OrderField)
    , m_hairline(new Hairline(0))
    , m_chips(new QWidget)
    , m_cli(new ChipPicker(QStringLiteral("chevron.right.square"), true, std::nullopt))
    , m_account(new ChipPicker(QStringLiteral("person.crop.circle"), true, 22))
    , m_modelChip(new ChipPicker(QStringLiteral("cpu"), true, std::nullopt))
    , m_effort(new ChipPicker(QStringLiteral("flame"), true, std::nullopt))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This layout belongs to no widget yet, so the field stays without a parent until addLayout()
    // below attaches it to the box.
    auto *fieldRoom = new QVBoxLayout;
    fieldRoom->setContentsMargins(Space::xl, Space::lgPlus, Space::xl, Space::lg);
    fieldRoom->addWidget(m_field);
    column->addLayout(fieldRoom);
    column->addWidget(m_hairline);
    // 4 apart, with a space of at least 8 between the tool or account and the model and effort.
    auto *chips = new ChipRowLayout(m_chips, Space::xs + Space::md + Space::xs);
    chips->setContentsMargins(Space::sm, Space::sm, Space::sm, Space::sm);
    chips->setSpacing(Space::xs);
    chips->addLeading(m_cli);
    chips->addLeading(m_account);
    chips->addTrailing(m_modelChip);
    chips->addTrailing(m_effort);
    column->addWidget(m_chips);

    // Capturing this reference by reference binds the lambdas to the model itself and not to the
    // local name, so they remain valid after the constructor returns, for as long as the model
    // lives.
    NewAgentSheetModel &model = m_fields.model;
    // textChanged also fires when refresh() calls setPlainText(). The model is then handed the
    // text it already holds, and the sheet ignores the edited() that follows while it is
    // refreshing.
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        m_fields.model.setPrompt(m_field->toPlainText());
        m_fields.edited();
    });
    // Connects a chip to one setter of the model. The setter has to run before edited(), because
    // edited() makes the sections show what the model holds; the other way round they would show
    // the previous choice.
    const auto choice = [this](ChipPicker *chip, auto apply) {
        connect(chip, &ChipPicker::chosen, this, [this, apply](const QString &id) {
            apply(id);
            m_fields.edited();
        });
    };
    choice(m_cli, [&model](const QString &id) { model.setCliID(id); });
    choice(m_account, [&model](const QString &id) { model.setAccountID(id); });
    choice(m_modelChip, [&model](const QString &id) { model.setModel(id); });
    choice(m_effort, [&model](const QString &id) { model.setEffort(id); });

    // Focus events go to the field and not to this box, which needs them to animate its own
    // outline.
    m_field->installEventFilter(this);
    connect(&m_outline, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_focus = value.toReal();
        update();
    });
}

// Shows the model in the field and chips. A deep kind gets the model and effort chips, plus the
// account chip if there are accounts; the cli kind gets only the tool chip. For a kind that is
// neither, the hairline and the whole chip row go and the text field stands alone.
void OrderBox::refresh()
{
    const NewAgentSheetModel &model = m_fields.model;
    const Snapshot &snapshot = m_fields.snapshot();
    const Agent::Kind kind = model.kind();
    const bool deep = isDeep(kind);
    const bool cli = kind == Agent::Kind::cli;
    // setPlainText() moves the cursor to the start and clears the undo history even for equal
    // text. As refresh() runs after each keystroke, setting it without this check would make
    // typing impossible.
    if (m_field->toPlainText() != model.prompt())
        m_field->setPlainText(model.prompt());
    m_hairline->setVisible(deep || cli);
    m_chips->setVisible(deep || cli);
    m_cli->setVisible(cli);
    m_cli->setOptions(NewAgentChoices::clis(snapshot));
    m_cli->setSelection(model.cliID());
    m_cli->setCli(model.cliID());
    const std::vector<ChoiceOption> accounts = NewAgentChoices::accounts(model, snapshot);
    m_account->setVisible(deep && !accounts.empty());
    m_account->setOptions(accounts);
    m_account->setSelection(model.accountID());
    m_modelChip->setVisible(deep);
    m_modelChip->setLogo(kind);
    m_modelChip->setOptions(NewAgentChoices::models(kind, snapshot));
    m_modelChip->setSelection(model.model());
    m_effort->setVisible(deep);
    m_effort->setOptions(NewAgentChoices::efforts(model, snapshot));
    m_effort->setSelection(model.effort());
}

// Runs the outline between 0 and 1 as the keyboard enters or leaves the field. The event is only
// watched: the base class's answer lets it go on to the field, which still needs it for its
// cursor.
bool OrderBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const Motion::Timing timing = Motion::timing(Motion::easeOut(), Motion::quickMs);
        m_outline.stop();
        m_outline.setEasingCurve(timing.curve);
        m_outline.setDuration(timing.ms);
        // Starting from the present value keeps the outline from jumping when focus turns round
        // midway: leaving at 0.4 fades from 0.4 to 0, not from 1.
        m_outline.setStartValue(m_focus);
        m_outline.setEndValue(event->type() == QEvent::FocusIn ? 1.0 : 0.0);
        m_outline.start();
    }
    return QWidget::eventFilter(watched, event);
}

void OrderBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Painting::rounded(rect(), Radius::xl), BUI::well.resolve(this));
    // The accent is read at paint time, and m_focus, from 0 to 1, is its share in the mix with the
    // strong line colour. The ink is held at 70 % opacity.
    QColor ink = tones(AccentState::shared().accent()).ink.resolve(this);
    ink.setAlphaF(0.7f);
    Painting::strokeInside(painter, rect(), Radius::xl, mixed(BUI::lineStrong.resolve(this), ink, m_focus), 1);
}

// ---- The place ----

// A symbol and a one-line text that gives up its middle when the row is short of room.
class PlaceRow::Branch : public QWidget {
public:
    explicit Branch(QWidget *parent = nullptr) : QWidget(parent)
    {
        // sizeHint() and paintEvent() both use this widget font, so the text is measured in the
        // font it is drawn in.
        setFont(Painting::font(TextSize::small));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setText(const QString &text)
    {
        // PlaceRow::refresh() passes the text on each refresh; equal text returns here and costs
        // no new layout or paint.
        if (text == m_text)
            return;
        m_text = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    const QString &text() const { return m_text; }

    QSize sizeHint() const override
    {
        // Rounds up and adds a pixel, so that rounding alone never shortens a name that has its
        // full width: a left edge and text of 103.4 together give 105.
        return QSize(qCeil(textLeft() + QFontMetricsF(font()).horizontalAdvance(m_text)) + 1, 20);
    }
    // Short labels stay whole beside a long project or folder name, which gives way first; a
    // long one keeps enough of both its ends to tell the branch.
    QSize minimumSizeHint() const override { return QSize(std::min(sizeHint().width(), qCeil(textLeft()) + 180), 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor ink = BUI::text2.resolve(this);
        // Centres the 12-unit symbol on the height: a row 20 tall puts its top at 4.
        painter.drawPixmap(QPointF(Space::xs, (height() - 12) / 2.0),
                           Icons::pixmap(QStringLiteral("arrow.triangle.branch"), 12, ink, devicePixelRatioF()));
        painter.setPen(ink);
        painter.setFont(font());
        const qreal left = textLeft();
        const QString shown = Painting::oneLine(m_text, font(), width() - left, Qt::ElideMiddle);
        painter.drawText(QRectF(left, 0, width() - left, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    }

private:
    // The space before the symbol, its 12 units and the space after it. The size hints and the
    // painting share this value, and the 12 has to match the symbol size in paintEvent().
    static qreal textLeft() { return Space::xs + 12 + Space::xs; }

    QString m_text;
};

PlaceRow::PlaceRow(SheetFields fields, QWidget *parent)
    : QWidget(parent)
    , m_fields(std::move(fields))
    , m_project(new ChipPicker(QStringLiteral("folder"), false, std::nullopt))
    , m_folder(new ChipPicker(QStringLiteral("arrow.turn.down.right"), false, std::nullopt))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::md);
    // A long project or folder name gives way, so the row never widens the sheet.
    m_project->setGivesWay(true);
    m_folder->setGivesWay(true);
    row->addWidget(m_project);
    row->addWidget(m_folder);
    m_branch = new Branch;
    // The branch has the only stretch factor, so spare width goes to it and its text is shortened
    // only when the row is truly short.
    row->addWidget(m_branch, 1);
    // Gives the spare width a place to go while the branch is hidden.
    row->addStretch(0);

    // The project setter also takes the snapshot, unlike the folder's. refresh() then asks for the
    // folders and the branch label again, both with the new project in the model.
    connect(m_project, &ChipPicker::chosen, this, [this](const QString &id) {
        m_fields.model.setProjectID(id, m_fields.snapshot());
        m_fields.edited();
    });
    connect(m_folder, &ChipPicker::chosen, this, [this](const QString &id) {
        m_fields.model.setFolder(id);
        m_fields.edited();
    });
}

// Fills the pickers from the snapshot and the model. With no folders to offer the folder chip goes
// away, and without a branch label the branch is hidden and its text emptied, so branchText() does
// not go on returning the last project's branch.
void PlaceRow::refresh()
{
    const NewAgentSheetModel &model = m_fields.model;
    const Snapshot &snapshot = m_fields.snapshot();
    m_project->setOptions(NewAgentChoices::projects(snapshot));
    m_project->setSelection(model.projectID());
    const std::vector<ChoiceOption> folders = NewAgentChoices::folders(model, snapshot);
    m_folder->setVisible(!folders.empty());
    m_folder->setOptions(folders);
    m_folder->setSelection(model.folder());
    const std::optional<QString> branch = NewAgentChoices::branchLabel(model, snapshot);
    m_branch->setVisible(branch.has_value());
    m_branch->setText(branch.value_or(QString()));
}

QString PlaceRow::branchText() const
{
    return m_branch->text();
}

// isHidden() tells what refresh() asked for, even before the sheet is on screen; isVisible() would
// be false as long as a parent is not shown.
bool PlaceRow::showsBranch() const
{
    return !m_branch->isHidden();
}

// ---- Another command-line tool ----

OtherCliSection::OtherCliSection(SheetFields fields, QWidget *parent)
    : QWidget(parent)
    , m_fields(std::move(fields))
    , m_commandWell(new Well(Radius::control, BUI::soft, std::nullopt))
    , m_command(new FormLineField)
    , m_noCli(new ToneLabel(QString(), TextSize::small, QFont::Normal, BUI::text2))
    , m_note(new ToneLabel(QString(), TextSize::small, QFont::Normal, BUI::text2))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);

    m_commandWell->setFixedHeight(30);
    auto *well = new QHBoxLayout(m_commandWell);
    well->setContentsMargins(Space::mdPlus, 0, Space::mdPlus, 0);
    m_command->setAccessibleName(tr("Comando"));
    m_command->setPlaceholderText(tr("El comando que abre el agente, como «kimi» o «npx mi-agente --tui»"));
    // A command is typed in the monospaced font; the hint is a sentence, read in the sheet's
    // own font, in which it also fits the field whole.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A system font comes with its own size, so the size is set in pixels here to agree with the
    // hint's font.
    mono.setPixelSize(TextSize::body);
    const QFont hint = Painting::font(TextSize::body);
    // Both fonts are captured by value because the lambda outlives the constructor. It is called
    // once by hand for the text the field starts with, since the signal reports only later
    // changes.
    const auto fontFor = [this, mono, hint](const QString &text) { m_command->setFont(text.isEmpty() ? hint : mono); };
    fontFor(m_command->text());
    // textChanged fires for setText() too, so the font also follows a command put in by refresh().
    connect(m_command, &QLineEdit::textChanged, this, fontFor);
    setPlainOnly(m_command);
    well->addWidget(m_command);
    column->addWidget(m_commandWell);

    m_noCli->setWordWrap(true);
    m_note->setWordWrap(true);
    column->addWidget(m_noCli);
    column->addWidget(m_note);

    // textEdited fires only for the user's own edits, not for setText(), so refresh() can fill the
    // field without reporting an edit.
    connect(m_command, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_fields.model.setCommand(text);
        m_fields.edited();
    });
}

// Shows the command well only while the custom tool is chosen; the notes below it do not depend on
// that. The command's text is kept up to date even while its well is hidden.
void OtherCliSection::refresh()
{
    const NewAgentSheetModel &model = m_fields.model;
    const Snapshot &snapshot = m_fields.snapshot();
    m_commandWell->setVisible(model.cliID() == NewAgentLaunch::custom);
    // setText() puts the cursor at the end and drops the undo history. Without the check, a letter
    // typed in the middle of a command would send the cursor to the end.
    if (m_command->text() != model.command())
        m_command->setText(model.command());
    const std::optional<QString> noCli = NewAgentChoices::noCliText(snapshot);
    m_noCli->setVisible(noCli.has_value());
    m_noCli->setText(noCli.value_or(QString()));
    m_note->setText(NewAgentChoices::cliNote(model, snapshot));
}

// ---- Options ----

// "Opciones" with its chevron and, while closed, the summary of the choices.
class OptionsSection::Disclosure : public HoverButton {
public:
    explicit Disclosure(QWidget *parent = nullptr)
        : HoverButton(parent), m_fill(new HoverFill(this, Painting::capsule, std::nullopt, BUI::soft))
    {
        setFixedHeight(30);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // A click opens or closes without taking the keyboard from the order; Tab reaches it.
        setFocusPolicy(Qt::TabFocus);
        FocusMark::setShape(this, {FocusMark::capsule, {}});
        setText(tr("Opciones"));
        HandCursor::install(this);
        connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_angle = value.toReal();
            update();
        });
    }

    // Takes the state to show and turns the chevron towards it. This overload hides
    // QWidget::show() for callers that hold a Disclosure. While open the summary is emptied, since
    // the box itself then shows the choices.
    void show(bool open, const QString &summary)
    {
        setAccessibleDescription(open ? tr("Abiertas") : tr("Cerradas"));
        m_summary = open ? QString() : summary;
        // Only a real change starts the turn, so refreshes with the same state do not restart it.
        // The turn starts from the present angle: closing at 40 degrees goes from 40 back to 0.
        if (open != m_open) {
            m_open = open;
            const Motion::Timing timing = Motion::timing(Motion::easeOut(), Motion::arriveMs);
            m_turn.stop();
            m_turn.setEasingCurve(timing.curve);
            m_turn.setDuration(timing.ms);
            m_turn.setStartValue(m_angle);
            m_turn.setEndValue(open ? 90.0 : 0.0);
            m_turn.start();
        }
        // The summary is part of sizeHint(), so the layout has to ask again even when open has not
        // changed.
        updateGeometry();
        update();
    }
    const QString &summary() const { return m_summary; }

    QSize sizeHint() const override
    {
        // Adds up the same steps that paintEvent() takes along x: margin, chevron of 10, gap,
        // title, then a gap and the summary if there is one, and the end margin. A change to one
        // has to be made in the other, or the summary is cut short or leaves a gap.
        const QFont title = Painting::font(TextSize::body, QFont::Medium);
        qreal width = Space::mdPlus + 10 + Space::sm + QFontMetricsF(title).horizontalAdvance(text()) + Space::lg;
        if (!m_summary.isEmpty())
            width += Space::sm + QFontMetricsF(Painting::font(TextSize::small)).horizontalAdvance(m_summary);
        return QSize(qCeil(width), 30);
    }
    // Far less than a long summary needs: the button may be squeezed, and paintEvent() then
    // shortens the summary instead of widening the sheet.
    QSize minimumSizeHint() const override { return QSize(120, 30); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_fill->paint(painter);
        const qreal middle = height() / 2.0;
        qreal x = Space::mdPlus;
        painter.save();
        // The origin moves to the chevron's centre and the pixmap is drawn from -5, -5, so its 10
        // units turn about their own middle. restore() undoes both steps; otherwise the title
        // would be drawn turned as well.
        painter.translate(x + 5, middle);
        painter.rotate(m_angle);
        painter.drawPixmap(
            QPointF(-5, -5),
            Icons::pixmap(QStringLiteral("chevron.right"), 10, BUI::text2.resolve(this), devicePixelRatioF()));
        painter.restore();
        x += 10 + Space::sm;
        const QFont title = Painting::font(TextSize::body, QFont::Medium);
        const qreal titleWidth = QFontMetricsF(title).horizontalAdvance(text());
        painter.setFont(title);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(x, 0, titleWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        x += titleWidth + Space::sm;
        if (m_summary.isEmpty())
            return;
        const QFont small = Painting::font(TextSize::small);
        painter.setFont(small);
        painter.setPen(BUI::text3.resolve(this));
        // What is left between the title and the end margin; a summary longer than this ends in an
        // ellipsis.
        const qreal room = width() - Space::lg - x;
        painter.drawText(QRectF(x, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetricsF(small).elidedText(m_summary, Qt::ElideRight, room));
    }

private:
    HoverFill *m_fill;
    bool m_open = false;
    // In degrees: 0 points right for closed, 90 points down for open.
    qreal m_angle = 0;
    QString m_summary;
    QVariantAnimation m_turn;
};

OptionsSection::OptionsSection(SheetFields fields, QWidget *parent)
    : QWidget(parent)
    , m_fields(std::move(fields))
    , m_disclosure(new Disclosure)
    , m_box(new Well(Radius::lg, BUI::well, BUI::line))
    , m_name(new FormLineField)
    , m_worktree(new PillToggle(tr("Copia aislada con rama propia")))
    , m_keepBranch(new PillToggle(tr("Pedir permiso antes de crear o cambiar ramas")))
    , m_permissions(new ChipPicker(QStringLiteral("hand.raised"), false, std::nullopt))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);
    // Left alignment keeps the button at its own width; without it the hover capsule and the click
    // area would stretch across the column.
    column->addWidget(m_disclosure, 0, Qt::AlignLeft);
    column->addWidget(m_box);

    auto *rows = new QVBoxLayout(m_box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const QMargins rowMargins(Space::lgPlus, 0, Space::lgPlus, 0);
    // Switch rows have no minimum height, so their space above and below comes from these margins
    // and the row can grow with a note that wraps. The other rows need no vertical margins because
    // their minimum height of 44 gives the room.
    const QMargins switchMargins(Space::lgPlus, Space::mdPlus, Space::lgPlus, Space::mdPlus);

    auto *nameContent = new QWidget;
    auto *nameLayout = new QHBoxLayout(nameContent);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(Space::lg);
    nameLayout->addWidget(new ToneLabel(tr("Nombre"), TextSize::body));
    nameLayout->addStretch(1);
    m_name->setAccessibleName(tr("Nombre"));
    m_name->setFixedWidth(300);
    m_name->setAlignment(Qt::AlignRight);
    m_name->setFont(Painting::font(TextSize::body));
    setPlainOnly(m_name);
    nameLayout->addWidget(m_name);
    rows->addWidget(boxRow(nameContent, true, rowMargins, 44));

    // Builds a row with the label taking the spare width and the toggle centred at its right. The
    // label made for the note is written to the given member, which refresh() fills.
    const auto switchRow = [&](PillToggle *toggle, const QString &title, ToneLabel **note) {
        auto *content = new QWidget;
        auto *layout = new QHBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(Space::lg);
        layout->addWidget(switchLabel(title, note), 1);
        layout->addWidget(toggle, 0, Qt::AlignVCenter);
        return boxRow(content, false, switchMargins, 0);
    };
    m_worktreeRow = switchRow(m_worktree, tr("Copia aislada con rama propia"), &m_branchNote);
    rows->addWidget(m_worktreeRow);
    m_keepRow = switchRow(m_keepBranch, tr("Pedir permiso antes de crear o cambiar ramas"), &m_keepNote);
    rows->addWidget(m_keepRow);

    auto *permissionContent = new QWidget;
    auto *permissionLayout = new QHBoxLayout(permissionContent);
    permissionLayout->setContentsMargins(0, 0, 0, 0);
    permissionLayout->setSpacing(Space::lg);
    permissionLayout->addWidget(new ToneLabel(tr("Permisos"), TextSize::body));
    permissionLayout->addStretch(1);
    permissionLayout->addWidget(m_permissions);
    m_permissionRow = boxRow(permissionContent, false, rowMargins, 44);
    rows->addWidget(m_permissionRow);

    NewAgentSheetModel &model = m_fields.model;
    // Only flips the flag in the model. The box opens or closes in refresh(), which reads that
    // flag, so the chevron and the box cannot disagree.
    connect(m_disclosure, &QAbstractButton::clicked, this, [this] {
        m_fields.model.setMore(!m_fields.model.more());
        m_fields.edited();
    });
    connect(m_name, &QLineEdit::textEdited, this, [this, &model](const QString &text) {
        model.setName(text);
        m_fields.edited();
    });
    // toggled fires for setChecked() as well as for clicks, which is why refresh() blocks this
    // signal while it sets the switch.
    connect(m_worktree, &QAbstractButton::toggled, this, [this, &model](bool on) {
        model.setWorktree(on);
        m_fields.edited();
    });
    connect(m_keepBranch, &QAbstractButton::toggled, this, [this, &model](bool on) {
        model.setKeepBranch(on);
        m_fields.edited();
    });
    connect(m_permissions, &ChipPicker::chosen, this, [this, &model](const QString &id) {
        model.setPermissions(id);
        m_fields.edited();
    });
}

// Shows the model in the disclosure and the box. The rows are brought up to date while the box is
// closed too, so it opens with the right content.
void OptionsSection::refresh()
{
    const NewAgentSheetModel &model = m_fields.model;
    const Snapshot &snapshot = m_fields.snapshot();
    const Agent::Kind kind = model.kind();
    m_disclosure->show(model.more(), NewAgentChoices::optionsSummary(model, snapshot));
    // The box comes down from 6 pt above while fading in, and only fades as it goes.
    Arrival::setShown(m_box, model.more(), {.scale = 1, .anchor = {0.5, 0.5}, .offset = {0, -6}}, Arrival::Pose{});

    // As with the command, unchanged text is left alone to keep the cursor where the user is
    // typing.
    if (m_name->text() != model.name())
        m_name->setText(model.name());
    m_name->setPlaceholderText(NewAgentChoices::namePlaceholder(kind));
    // An isolated copy needs a repository and a kind other than shell; without both, neither
    // branch row appears.
    const bool copies = kind != Agent::Kind::shell && model.isRepo(snapshot);
    m_worktreeRow->setVisible(copies);
    {
        // The block ends the blocker's life right after setChecked(), so later clicks are reported
        // again.
        const QSignalBlocker quiet(m_worktree);
        m_worktree->setChecked(model.worktree());
    }
    m_branchNote->setText(model.branchNote(snapshot));
    // Asking before branch changes is offered only without an isolated copy. For a deep kind in a
    // repository, switching the copy on leaves its row alone; switching it off brings this second
    // row in. A cli agent in a repository gets the first row only.
    m_keepRow->setVisible(copies && !model.worktree() && isDeep(kind));
    {
        const QSignalBlocker quiet(m_keepBranch);
        m_keepBranch->setChecked(model.keepBranch());
    }
    m_keepNote->setText(NewAgentChoices::keepBranchNote(kind));
    m_permissionRow->setVisible(isDeep(kind));
    m_permissions->setOptions(NewAgentChoices::permissionModes(kind));
    m_permissions->setSelection(model.permissions());
}

// Defined here because the header only declares Disclosure, and turning it into a QAbstractButton
// needs the full class.
QAbstractButton *OptionsSection::disclosure() const
{
    return m_disclosure;
}

// Lists titles from top to bottom, starting with the name row, which is never hidden. isHidden()
// looks at a row's own flag, so a closed box does not shorten the list.
QStringList OptionsSection::shownRows() const
{
    QStringList shown{tr("Nombre")};
    if (!m_worktreeRow->isHidden())
        shown << tr("Copia aislada con rama propia");
    if (!m_keepRow->isHidden())
        shown << tr("Pedir permiso antes de crear o cambiar ramas");
    if (!m_permissionRow->isHidden())
        shown << tr("Permisos");
    return shown;
}

} // namespace corvane
