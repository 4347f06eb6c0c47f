/*
 * Builds the keep-awake popover and the toolbar button that opens it, both views over one Awake.
 * Clicks go only one way, into Awake through choose, setAllowDisplaySleep and sleepDisplay. What
 * the widgets show comes back the other way: each class has a tracker whose update is its
 * showState, which reads Awake and the accent again and rewrites the widgets. A new indicator
 * therefore belongs in showState, not in a click handler, or it would miss changes made elsewhere.
 * The button also runs showState itself when its compact form or its palette changes.
 */
#include "awake/AwakePopover.h"

#include "awake/Awake.h"
#include "awake/AwakeLook.h"
#include "awake/AwakeMenuSection.h"
#include "ui/Accent.h"
#include "ui/AccentState.h"
#include "ui/HandCursor.h"
#include "ui/Icons.h"
#include "ui/PillButton.h"
#include "ui/PillToggle.h"
#include "ui/PopupPlacement.h"
#include "ui/SettingsButton.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <utility>

namespace corvane {

namespace {

// Starts from the widget's own font, so family and style stay, and only the pixel size and the
// weight are replaced.
QFont sized(const QWidget *widget, int size, QFont::Weight weight = QFont::Normal)
{
    QFont font = widget->font();
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

// One mode of the grid: a 30 pt rounded cell, filled with the accent when current.
class ModeButton final : public QPushButton {
public:
    ModeButton(AwakeMode mode, QWidget *parent) : QPushButton(shortTitle(mode), parent)
    {
        setCheckable(true);
        setToolTip(title(mode));
        setFixedHeight(30);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFont(sized(this, TextSize::small, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the button when the pointer enters or leaves; paintEvent picks its
        // hover fill from underMouse() and needs that repaint.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isChecked() ? tones(AccentState::shared().accent()).button
                                     : (underMouse() ? BUI::softHover : BUI::soft).resolve(this));
        painter.drawRoundedRect(QRectF(rect()), 9, 9);
        painter.setPen(isChecked() ? QColor(Qt::white) : BUI::text2.resolve(this));
        painter.setFont(font());
        // The 8 pixels held back leave about 4 on each side of the centred text: a cell 98 wide
        // elides its title beyond 90. The tooltip still has the long title.
        painter.drawText(rect(), Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideRight, width() - 8));
    }
};

} // namespace

AwakePopover::AwakePopover(Awake &awake, QWidget *parent) : Popover(parent), m_awake(awake)
{
    setFixedWidth(340);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *heading = new QLabel(tr("Mantener el equipo despierto"), this);
    heading->setFont(sized(this, TextSize::titleSmall, QFont::DemiBold));
    m_on = new PillToggle(tr("Mantener el equipo despierto"), false, this);
    // The switch knows only two modes: turning it off during `threeHours` and on again asks for
    // `agents`, not for the three hours.
    connect(m_on, &PillToggle::clicked, this,
            [this](bool on) { m_awake.choose(on ? AwakeMode::agents : AwakeMode::off); });
    header->addWidget(heading);
    header->addStretch();
    header->addWidget(m_on);
    column->addLayout(header);

    auto *status = new QHBoxLayout;
    status->setSpacing(8);
    m_symbol = new QLabel(this);
    m_symbol->setFixedWidth(16);
    m_symbol->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_symbol->setContentsMargins(0, 1, 0, 0);
    m_summary = new QLabel(this);
    // Left to itself, QLabel guesses whether a text is rich; as plain text, the summary shows any
    // tag-like characters as they are.
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setFont(sized(this, TextSize::small));
    status->addWidget(m_symbol, 0, Qt::AlignTop);
    status->addWidget(m_summary, 1);
    column->addLayout(status);

    auto *grid = new QVBoxLayout;
    grid->setSpacing(6);
    // `off` gets no cell, since the switch above stands for it: with keep-awake off no cell is
    // checked, and modeButton(AwakeMode::off) returns null.
    grid->addWidget(modeRow({AwakeMode::agents, AwakeMode::always}));
    grid->addWidget(modeRow({AwakeMode::hour, AwakeMode::threeHours, AwakeMode::morning}));
    column->addLayout(grid);

    auto *display = new QHBoxLayout;
    display->setSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *displayTitle = new QLabel(tr("Dejar que se apague la pantalla"), this);
    displayTitle->setFont(sized(this, TextSize::body, QFont::Medium));
    auto *displayNote = new QLabel(tr("Los agentes siguen con la pantalla apagada y bloqueada"), this);
    displayNote->setWordWrap(true);
    displayNote->setFont(sized(this, TextSize::small));
    QPalette quiet = displayNote->palette();
    quiet.setColor(QPalette::WindowText, BUI::text2.resolve(this));
    displayNote->setPalette(quiet);
    texts->addWidget(displayTitle);
    texts->addWidget(displayNote);
    m_displaySleep = new PillToggle(tr("Dejar que se apague la pantalla"), false, this);
    connect(m_displaySleep, &PillToggle::clicked, this, [this](bool on) { m_awake.setAllowDisplaySleep(on); });
    display->addLayout(texts, 1);
    display->addWidget(m_displaySleep);
    column->addLayout(display);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto *sleepNow = new PillButton(tr("Apagar la pantalla"), PillButton::Kind::primary, true, this);
    sleepNow->setObjectName(QStringLiteral("sleepDisplay"));
    sleepNow->setToolTip(
        tr("Apagar la pantalla ahora (%1)").arg(sleepDisplayKeys().toString(QKeySequence::NativeText)));
    connect(sleepNow, &QPushButton::clicked, this, [this] { m_awake.sleepDisplay(); });
    actions->addWidget(sleepNow);
    auto *more = new PillButton(tr("Más ajustes…"), PillButton::Kind::soft, true, this);
    connect(more, &QPushButton::clicked, this, [this] {
        close();
        SettingsButton::open(QStringLiteral("energy"));
    });
    actions->addWidget(more);
    actions->addStretch();
    column->addLayout(actions);

    // Tracking starts last because showState writes to the labels, both switches and the cells in
    // m_modes, which must all exist by then.
    m_tracker.setUpdate([this] { showState(); });
    m_tracker.track();
}

QWidget *AwakePopover::modeRow(std::initializer_list<AwakeMode> modes)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const AwakeMode mode : modes) {
        auto *button = new ModeButton(mode, row);
        button->setObjectName(rawValue(mode));
        // Choosing the current timed mode again starts its period afresh.
        connect(button, &QPushButton::clicked, this, [this, button, mode] {
            // A checkable button flips itself before clicked arrives, so the check is first put
            // back to what Awake says. With `agents` current, a click on its cell unchecks it and
            // this line checks it again, even if choosing the same mode changes nothing to track.
            // A click on `hour` is unchecked here, and showState checks it once Awake has taken
            // the mode.
            button->setChecked(m_awake.mode() == mode);
            m_awake.choose(mode);
        });
        // Equal stretch gives the cells of a row the same share of its width where their minimum
        // sizes allow, whether the row has two cells or three.
        layout->addWidget(button, 1);
        m_modes.insert(mode, button);
    }
    return row;
}

void AwakePopover::showState()
{
    const AwakeState &state = m_awake.state();
    const AwakeMode mode = m_awake.mode();
    // Read under tracking, so a new accent recolours the symbol.
    (void)AccentState::shared().accent();
    m_symbol->setPixmap(Icons::pixmap(awakeSymbol(state), 12, awakeTint(state, this), devicePixelRatioF()));
    m_summary->setText(m_awake.summary());
    QPalette quiet = m_summary->palette();
    quiet.setColor(QPalette::WindowText, BUI::text2.resolve(this));
    m_summary->setPalette(quiet);
    // The switch follows the chosen mode, not the state: while a battery limit blocks the hold, it
    // stays on and the summary line tells the difference.
    m_on->setChecked(mode != AwakeMode::off);
    m_displaySleep->setChecked(m_awake.allowDisplaySleep());
    for (auto it = m_modes.cbegin(); it != m_modes.cend(); ++it) {
        it.value()->setChecked(it.key() == mode);
        it.value()->setAccessibleDescription(it.key() == mode ? tr("Elegido") : QString());
    }
    // The width is fixed but the summary wraps, so a text that goes from one line to two needs a
    // new height.
    adjustSize();
}

AwakeBarButton::AwakeBarButton(Awake &awake, QWidget *parent) : QToolButton(parent), m_awake(awake)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    // m_popover is a QPointer and turns null by itself when the popover is destroyed, so the same
    // button closes an existing popover and otherwise builds a new one.
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_popover)
            m_popover->close();
        else
            showPopover();
    });
    m_tracker.setUpdate([this] { showState(); });
    m_tracker.track();
}

void AwakeBarButton::setCompact(bool compact)
{
    // exchange stores the new value and returns the old one, so a repeated call with the same
    // value does no work.
    if (std::exchange(m_compact, compact) != compact)
        showState();
}

void AwakeBarButton::showPopover()
{
    m_popover = new AwakePopover(m_awake, this);
    showUnder(m_popover, this);
}

void AwakeBarButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    // The accent's ink has a tone for each look: a new look takes its own. Setting the tint
    // sends this again, and the same tint again ends it.
    if (event->type() == QEvent::PaletteChange)
        showState();
}

void AwakeBarButton::showState()
{
    const AwakeState &state = m_awake.state();
    const QString chip = m_awake.chip();
    // Read under tracking, so a new accent recolours the symbol.
    (void)AccentState::shared().accent();
    const QColor tint = awakeTint(state, this);
    // The state is read again at every snapshot; a new icon lays the toolbar out and repaints it.
    const QString symbol = awakeSymbol(state);
    // The key joins the symbol's name and the tint as #AARRGGBB, so tints that differ only in
    // alpha count as different. m_icon starts empty and a key holds at least the space, so the
    // first run sets the icon.
    if (const QString icon = symbol + u' ' + tint.name(QColor::HexArgb); std::exchange(m_icon, icon) != icon)
        setIcon(Icons::icon(symbol, tint));
    // The label is set in compact form too, where it is not drawn; the tooltip and the accessible
    // name carry the summary in both forms.
    setText(chip);
    setToolButtonStyle(m_compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    if (palette().color(QPalette::ButtonText) != tint) {
        QPalette colours = palette();
        colours.setColor(QPalette::ButtonText, tint);
        setPalette(colours);
    }
    const QString summary = m_awake.summary();
    setToolTip(summary);
    setAccessibleName(summary);
}

} // namespace corvane
