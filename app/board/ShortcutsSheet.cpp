/*
 * Shows a modal sheet with the keyboard shortcuts in two columns. groups() holds the table, where
 * row() adds the keys a terminal needs if they differ from the usual ones; column() turns each
 * group into a stack of rows with chips. The constructor measures the columns first, derives the
 * sheet's width from them and then hands columns, note and button to a scaffold. Nothing here
 * binds a key: the table is for reading only.
 */
#include "board/ShortcutsSheet.h"

#include "ui/Keys.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/SheetScaffold.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

// The least width of the sheet; wider columns push it out.
constexpr int kWidth = 640;

// A keys text on a soft rounded chip, 22 pt high whatever its length; the keys that reach the
// command from a terminal are outlined instead.
class KeysChip : public ToneLabel {
public:
    // The fixed height goes with the row heights in column(), which count on chips of 22.
    KeysChip(const QString &keys, bool terminal, QWidget *parent)
        : ToneLabel(keys, TextSize::small, QFont::DemiBold, std::nullopt, parent), m_terminal(terminal)
    {
        setContentsMargins(Space::sm, 0, Space::sm, 0);
        setFixedHeight(22);
        setAlignment(Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_terminal) {
            painter.setPen(QPen(BUI::line.resolve(this), 1));
            painter.drawPath(Painting::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius::sm));
        } else {
            painter.fillPath(Painting::rounded(rect(), Radius::sm), BUI::soft.resolve(this));
        }
        // A widget takes one active painter at a time, so this one has to end before the base
        // class paints the text. The order also puts the text over the chip.
        painter.end();
        ToneLabel::paintEvent(event);
    }

private:
    bool m_terminal;
};

// A 1 pt line at half opacity under every row.
class RowDivider : public QWidget {
public:
    explicit RowDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QColor line = BUI::line.resolve(this);
        // Halves the alpha the colour already has, so a line that is itself translucent gets
        // fainter still: 0.2 becomes 0.1.
        line.setAlphaF(line.alphaF() * 0.5);
        QPainter(this).fillRect(rect(), line);
    }
};

// Widgets made here belong to the box or one of its rows, and the box to `parent`, so deleting the
// parent clears the whole column.
QWidget *column(const ShortcutsSheet::Group &group, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new ToneLabel(group.title, TextSize::small, QFont::DemiBold, BUI::text2, box));
    stack->addSpacing(Space::sm);
    for (const ShortcutsSheet::Row &row : group.rows) {
        auto *line = new QWidget(box);
        auto *items = new QHBoxLayout(line);
        items->setContentsMargins(0, 0, 0, 0);
        items->addWidget(new ToneLabel(row.label, TextSize::body, QFont::Normal, BUI::text2, line));
        // The stretch pushes the chips to the right edge. It can shrink to nothing, and the fixed
        // spacing after it then still parts the label from the keys.
        items->addStretch(1);
        items->addSpacing(Space::lg);
        // A terminal's keys stand under the row's own: beside them, the sheet would grow wider than
        // the window.
        auto *chips = new QVBoxLayout;
        chips->setSpacing(Space::xs);
        chips->addWidget(new KeysChip(row.keys, false, line), 0, Qt::AlignRight);
        if (!row.terminalKeys.isEmpty()) {
            auto *terminal = new KeysChip(row.terminalKeys, true, line);
            // The name tells this chip from the row's own when looked up through findChild().
            terminal->setObjectName(QStringLiteral("terminalKeys"));
            chips->addWidget(terminal, 0, Qt::AlignRight);
        }
        items->addLayout(chips);
        // Two chips keep the room above and below that one has in its 32 pt row.
        line->setFixedHeight(row.terminalKeys.isEmpty() ? 32 : 2 * 22 + Space::xs + 2 * Space::sm);
        stack->addWidget(line);
        stack->addWidget(new RowDivider(box));
    }
    // Takes up spare height at the end, so rows stay together at the top instead of spreading out.
    stack->addStretch(1);
    return box;
}

// A row of the table: its keys as the sheet spells them and, where a terminal's program owns them,
// the keys that reach the same commands from a terminal, spelled as the menus spell them.
ShortcutsSheet::Row row(const QString &label, const QString &keys, const QList<QKeySequence> &shortcuts = {})
{
    QStringList terminal;
    // One flag for the whole row: if just one of two shortcuts changes in a terminal, both are
    // spelled out, so the second chip can be read without the first.
    bool differs = false;
    for (const QKeySequence &shortcut : shortcuts) {
        const QKeySequence reached = inTerminal(shortcut);
        differs = differs || reached != shortcut;
        terminal.append(keysText(reached));
    }
    // The third field stays empty when no key differs or none was given, and column() then adds no
    // second chip and keeps the row low.
    return {label, keys, differs ? terminal.join(QStringLiteral("  ")) : QString()};
}

} // namespace

// Each row states its keys twice: as text to show and as key sequences, from which only the
// terminal's keys are worked out. Nothing checks that the two agree, so change them together. A
// row without sequences, such as the double click, never gets a terminal chip.
QList<ShortcutsSheet::Group> ShortcutsSheet::groups()
{
    // Two spaces part the two shortcuts of one row.
    return {{tr("Tablero"),
             {row(tr("Buscar o dar una orden"), QStringLiteral("Ctrl+K"), {Qt::CTRL | Qt::Key_K}),
              row(tr("Nuevo agente"), QStringLiteral("Ctrl+N"), {Qt::CTRL | Qt::Key_N}),
              row(tr("Nueva terminal"), QStringLiteral("Ctrl+Mayús+N"), {Qt::CTRL | Qt::SHIFT | Qt::Key_N}),
              row(tr("Agregar proyecto"), QStringLiteral("Ctrl+O"), {Qt::CTRL | Qt::Key_O}),
              row(tr("Ver todo"), QStringLiteral("Ctrl+0"), {Qt::CTRL | Qt::Key_0}),
              row(tr("Encuadrar el tablero"), QStringLiteral("Ctrl+Alt+0"), {Qt::CTRL | Qt::ALT | Qt::Key_0}),
              row(tr("Tamaño real"), QStringLiteral("Ctrl+1"), {Qt::CTRL | Qt::Key_1}),
              row(tr("Acercar · Alejar"), QStringLiteral("Ctrl++  Ctrl+−"),
                  {Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Minus}),
              row(tr("Ordenar ahora"), QStringLiteral("Ctrl+Mayús+L"), {Qt::CTRL | Qt::SHIFT | Qt::Key_L}),
              row(tr("Te esperan"), QStringLiteral("Ctrl+Mayús+E"), {Qt::CTRL | Qt::SHIFT | Qt::Key_E}),
              row(tr("Siguiente pendiente"), QStringLiteral("Ctrl+Alt+E"), {Qt::CTRL | Qt::ALT | Qt::Key_E})}},
            {tr("Agente elegido"),
             {row(tr("Vista rápida"), tr("espacio"), {Qt::Key_Space}),
              row(tr("Nueva conversación"), QStringLiteral("Ctrl+Alt+N"), {Qt::CTRL | Qt::ALT | Qt::Key_N}),
              row(tr("Conversaciones"), QStringLiteral("Ctrl+Y"), {Qt::CTRL | Qt::Key_Y}),
              row(tr("Abrir archivo"), QStringLiteral("Ctrl+P"), {Qt::CTRL | Qt::Key_P}),
              row(tr("Terminal en su carpeta"), QStringLiteral("Ctrl+J"), {Qt::CTRL | Qt::Key_J}),
              row(tr("Interrumpir el turno"), QStringLiteral("Ctrl+."), {Qt::CTRL | Qt::Key_Period}),
              row(tr("Reiniciar"), QStringLiteral("Ctrl+R"), {Qt::CTRL | Qt::Key_R}),
              row(tr("Llenar la ventana"), tr("doble clic en su barra")),
              row(tr("Agente anterior · siguiente"), QStringLiteral("Ctrl+[  Ctrl+]"),
                  {Qt::CTRL | Qt::Key_BracketLeft, Qt::CTRL | Qt::Key_BracketRight}),
              row(tr("Volver a todos"), QStringLiteral("esc"), {Qt::Key_Escape})}}};
}

// "Con borde" points to the outline that KeysChip draws for terminal keys; if that look changes,
// this sentence must follow.
QString ShortcutsSheet::terminalNote()
{
    return tr("En una terminal, Ctrl con letra o corchete, el espacio y esc van al programa: allí usa el atajo con "
              "borde.");
}

ShortcutsSheet::ShortcutsSheet(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Atajos de teclado"));
    setWindowModality(Qt::WindowModal);

    auto *content = new QWidget;
    auto *columns = new QHBoxLayout(content);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(Space::xxxl);
    // The widest column decides the sheet's width below, since both get the same share: two of 320
    // already fill 640, so the gap and the side margins push the sheet past its minimum. The sum
    // counts exactly two columns, so a third group in groups() would need it changed.
    int widest = 0;
    for (const Group &group : groups()) {
        QWidget *shown = column(group, content);
        widest = std::max(widest, shown->sizeHint().width());
        columns->addWidget(shown, 1, Qt::AlignTop);
    }

    // Filled before the note's width is set: the note gets what the bottom row has left after this
    // widget's size hint, and a button added later would not be counted.
    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    auto *done = new PillButton(tr("Listo"), PillButton::Kind::primary, false, buttons);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(done);

    auto *note = new ToneLabel(terminalNote(), TextSize::small, QFont::Normal, BUI::text2);
    note->setObjectName(QStringLiteral("terminalNote"));
    // Wrapping goes with the fixed width given below: the text breaks within that width instead of
    // asking for one long line.
    note->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each column takes an equal share: the sheet is as wide as the widest needs twice over.
    const int width = std::max(kWidth, 2 * widest + Space::xxxl + 2 * Space::xxl);
    // The note takes the bottom row's room beside the button rather than wrapping narrow.
    note->setFixedWidth(SheetScaffold::bottomRoom(width) - buttons->sizeHint().width());
    layout->addWidget(new SheetScaffold({.title = tr("Atajos de teclado"),
                                         .width = width,
                                         .scrolls = true,
                                         .content = content,
                                         .note = note,
                                         .buttons = buttons},
                                        this));
    // Escape ends in reject() and the button in accept(). The sheet stores nothing, so the two
    // differ only in the dialog's result.
    closesOnEscape(this, [this] { reject(); });
}

} // namespace corvane
