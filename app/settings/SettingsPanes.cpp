/*
 * Builds the settings window's panes from a section value. One switch picks a builder, which
 * stacks groups of rows in a column and ties their controls to keys in the stored defaults. The
 * controls wired by hand here share one pattern: show the stored value once, show it again when
 * the defaults report a change of their key, and write the user's choice back to the defaults.
 * Lambdas hold the defaults, and in one place the store, by reference, so both must outlive the
 * widgets.
 */
#include "settings/SettingsPanes.h"

#include "platform/Defaults.h"
#include "settings/AccountSettings.h"
#include "settings/BrowserSettings.h"
#include "settings/CardPreview.h"
#include "settings/ConversationSettings.h"
#include "settings/DictationSupport.h"
#include "settings/PermissionPane.h"
#include "settings/PermissionState.h"
#include "settings/PrefBindings.h"
#include "settings/Preferences.h"
#include "settings/ServerSettings.h"
#include "settings/SystemAccess.h"
#include "store/BoardLayout.h"
#include "store/Store.h"
#include "ui/Accent.h"
#include "ui/AccentOrbs.h"
#include "ui/Look.h"
#include "ui/OptionCards.h"
#include "ui/Painting.h"
#include "ui/PillPicker.h"
#include "ui/PillStepper.h"
#include "ui/PillToggle.h"
#include "ui/SelectMenu.h"
#include "ui/SettingsBlocks.h"
#include "ui/StatusChip.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// The texts of this file, in their own translation context.
struct SettingsPanesTexts {
    Q_DECLARE_TR_FUNCTIONS(SettingsPanes)
};

// A pane: its groups one under the other, 20 points apart.
class Pane : public QWidget {
public:
    explicit Pane(QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this))
    {
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(20);
    }

    SettingsGroup *group(const QString &title, const QString &footer = {})
    {
        auto *group = new SettingsGroup(title, footer);
        // The layout makes the pane the group's parent, so the returned pointer is for filling the
        // group, not for deleting it.
        m_column->addWidget(group);
        return group;
    }

    void add(QWidget *item) { m_column->addWidget(item); }

private:
    QVBoxLayout *m_column;
};

void addRow(SettingsGroup *group, const QString &title, const QString &about, QWidget *control)
{
    // The empty third argument is the row's symbol; rows that need one are built directly as
    // SettingsRow.
    group->addItem(new SettingsRow(title, about, {}, control));
}

SelectMenu *menu(const ChoicePreference &preference, platform::Defaults &defaults)
{
    // The options go in before the binding, so the menu already has its entries when it is tied to
    // the stored value. The menu has no parent until a row takes it.
    auto *menu = new SelectMenu(preference.options);
    bindPreference(menu, preference, defaults);
    return menu;
}

PillPicker *picker(const ChoicePreference &preference, platform::Defaults &defaults)
{
    auto *picker = new PillPicker(preference.options);
    bindPreference(picker, preference, defaults);
    return picker;
}

PillToggle *toggle(const QString &label, const SwitchPreference &preference, platform::Defaults &defaults)
{
    auto *toggle = new PillToggle(label);
    bindPreference(toggle, preference, defaults);
    return toggle;
}

QWidget *generalPane(platform::Defaults &defaults, QWidget *parent, const OutsideGroup &updatesGroup)
{
    auto *pane = new Pane(parent);
    // The group is a callable handed in from outside and may be empty. When set, it replaces the
    // plain version row entirely and goes first in the pane, just as that row would.
    if (updatesGroup) {
        pane->layout()->addWidget(updatesGroup(pane));
    } else {
        // Empty when the application never set a version; the row then reads "desarrollo" instead
        // of staying blank.
        const QString version = QCoreApplication::applicationVersion();
        addRow(pane->group(SettingsPanesTexts::tr("Actualizaciones")), SettingsPanesTexts::tr("Versión"), {},
               new ToneLabel(version.isEmpty() ? SettingsPanesTexts::tr("desarrollo") : version, 13, QFont::Normal,
                             BUI::text2));
    }
    SettingsGroup *dictation = pane->group(SettingsPanesTexts::tr("Dictado"));
    addRow(dictation, SettingsPanesTexts::tr("Idioma"), SettingsPanesTexts::tr("En el que hablas"),
           menu(Prefs::dictationLanguage(), defaults));
    addRow(dictation, SettingsPanesTexts::tr("Al terminar"), {}, menu(Prefs::afterDictation(), defaults));
    dictation->addItem(new DictationSupportRow(defaults, deviceSpeechSupport()));
    return pane;
}

// Whole points from 10 to 20, shown as "13 pt": a stored 13.6 shows as 13, and a stored
// value that is no finite number reads as the default.
PillStepper *fontSizeStepper(platform::Defaults &defaults)
{
    auto *stepper = new PillStepper(Prefs::terminalFontMin, Prefs::terminalFontMax);
    // Reads, repairs and shows the stored size. It never writes the repaired value back, so a
    // stored 25 shows as 20 and stays 25 until the user edits it.
    auto show = [stepper, &defaults] {
        double size = defaults.number(Prefs::terminalFontSize, Prefs::terminalFontDefault);
        // Has to come before the clamp, which would let NaN through and turn infinity into 20;
        // here both become 13.
        if (!std::isfinite(size))
            size = Prefs::terminalFontDefault;
        // Pulls 8 up to 10 and 25 down to 20. A fraction inside the range survives: for 13.6 the
        // stepper holds 13.6 and only the text drops it.
        size = std::clamp(size, double(Prefs::terminalFontMin), double(Prefs::terminalFontMax));
        stepper->setValue(size);
        stepper->setText(QStringLiteral("%1 pt").arg(int(size)));
    };
    show();
    // The stepper is the connection's context, so Qt drops the connection when the stepper dies
    // and the lambda never runs on a deleted widget. The other controls wired below rely on the
    // same rule.
    QObject::connect(&defaults, &platform::Defaults::changed, stepper, [show](const QString &key) {
        if (key == Prefs::terminalFontSize)
            show();
    });
    // An edit is only stored here. The text in points is set by show alone, so it follows through
    // the changed signal, as it does for a write from elsewhere.
    QObject::connect(stepper, &PillStepper::valueEdited, stepper,
                     [&defaults](double value) { defaults.setNumber(Prefs::terminalFontSize, value); });
    return stepper;
}

// A window in miniature: its rail, its page and a line of text on it.
void paintMiniature(QPainter &painter, const QRectF &area, QRgb rail, QRgb page, QRgb ink)
{
    // The rail takes a third of the width but at most 34: an area 90 wide gives 30, one 150 wide
    // gives 34. The page gets the rest.
    const QRectF railArea(area.left(), area.top(), std::min<qreal>(34, area.width() / 3), area.height());
    // QColor built from a QRgb ignores its alpha byte, so colours written as 0xF7F7F7 still paint
    // opaque.
    painter.fillRect(railArea, QColor(rail));
    const QRectF pageArea(railArea.right(), area.top(), area.right() - railArea.right(), area.height());
    painter.fillRect(pageArea, QColor(page));
    QColor line(ink);
    line.setAlphaF(0.14);
    // The line is 12 high, ends 10 above the page's bottom and keeps 10 free at either side, so a
    // page 116 wide gets a line of 96. On a page narrower than 20 the width stops at 0 instead of
    // turning negative.
    painter.fillPath(Painting::capsule(QRectF(pageArea.left() + 10, pageArea.bottom() - 10 - 12,
                                              std::max<qreal>(0, pageArea.width() - 20), 12)),
                     line);
}

// The appearance an option card pictures: light, dark, or both side by side for the system's.
void paintTheme(QPainter &painter, const QRectF &area, const QVariant &value)
{
    const QString kind = value.toString();
    const auto light = [&painter](const QRectF &r) { paintMiniature(painter, r, 0xF7F7F7, 0xFFFFFF, 0x000000); };
    const auto dark = [&painter](const QRectF &r) { paintMiniature(painter, r, 0x1B1B1D, 0x111113, 0xFFFFFF); };
    if (kind == u"light") {
        light(area);
    } else if (kind == u"dark") {
        dark(area);
    } else {
        // Any value other than light or dark lands here. An area 200 wide is split into light from
        // 0 to 100 and dark from 100 to 200; the second width is what remains, so the halves meet
        // without a gap.
        const qreal half = area.width() / 2;
        light(QRectF(area.left(), area.top(), half, area.height()));
        dark(QRectF(area.left() + half, area.top(), area.width() - half, area.height()));
    }
}

QWidget *themeCards(platform::Defaults &defaults)
{
    // The lambda below refers to this preference object itself, not to a copy, so what
    // Prefs::appearance() returns must outlive the cards.
    const ChoicePreference &appearance = Prefs::appearance();
    std::vector<OptionCards::Option> options;
    for (const ChoiceOption &option : appearance.options)
        options.push_back({option.value, option.label, {}});
    auto *cards = new OptionCards(std::move(options), paintTheme);
    // A stored value that is no choice reads as the system's, as the window takes it.
    auto show = [cards, &defaults, &appearance] { cards->setSelection(appearance.read(defaults)); };
    // This first call only selects a card. The look is applied from the signal handler, so opening
    // the pane does not apply it again.
    show();
    // The selection is refreshed before the look is applied, because the choice is then taken from
    // the cards. That way an unknown stored value has already been replaced by the fallback when
    // it reaches the look.
    QObject::connect(&defaults, &platform::Defaults::changed, cards,
                     [cards, show, key = appearance.key](const QString &changed) {
                         if (changed != key)
                             return;
                         show();
                         // Every window takes the new appearance at once, whoever wrote it while the pane shows.
                         Look::shared().apply(Look::choiceFrom(cards->selection().toString()));
                     });
    // A click only stores the value; selecting the card and changing the look both follow from the
    // changed signal above.
    QObject::connect(cards, &OptionCards::activated, cards, [&defaults, key = appearance.key](const QVariant &value) {
        defaults.setString(key, value.toString());
    });
    return cards;
}

AccentOrbs *accentOrbs(platform::Defaults &defaults)
{
    auto *orbs = new AccentOrbs;
    // Copied into the lambdas, which outlive this function.
    const QString key = Prefs::accent().key;
    auto show = [orbs, &defaults, key] {
        // A string that names no accent, as when nothing has been stored, selects blue.
        orbs->setSelection(accentFromRaw(defaults.string(key)).value_or(Accent::blue));
    };
    show();
    QObject::connect(&defaults, &platform::Defaults::changed, orbs, [show, key](const QString &changed) {
        if (changed == key)
            show();
    });
    // Stores the accent in its raw form, the same one accentFromRaw reads back in show.
    QObject::connect(orbs, &AccentOrbs::activated, orbs,
                     [&defaults, key](Accent accent) { defaults.setString(key, rawValue(accent)); });
    return orbs;
}

QWidget *lookPane(platform::Defaults &defaults, QWidget *parent)
{
    auto *pane = new Pane(parent);
    SettingsGroup *theme = pane->group(SettingsPanesTexts::tr("Tema"));
    theme->addItem(new SettingsBlock(themeCards(defaults)));
    addRow(theme, SettingsPanesTexts::tr("Tarjetas"), SettingsPanesTexts::tr("Pueden ir al revés que la ventana"),
           picker(Prefs::tileLook(), defaults));
    SettingsGroup *color = pane->group(SettingsPanesTexts::tr("Color"));
    addRow(color, SettingsPanesTexts::tr("Color de acento"),
           SettingsPanesTexts::tr("Botones principales, switches y lo que eliges"), accentOrbs(defaults));
    // This row has no setting behind it: the chip stands where a control would be and tells the
    // user the colour cannot be changed.
    addRow(color, SettingsPanesTexts::tr("Dorado para «te espera»"),
           SettingsPanesTexts::tr("Siempre igual, para que lo reconozcas con cualquier acento"),
           new StatusChip(SettingsPanesTexts::tr("Fijo"), StatusChip::Tone::gold));
    addRow(pane->group(SettingsPanesTexts::tr("Terminal")), SettingsPanesTexts::tr("Tamaño de la letra"), {},
           fontSizeStepper(defaults));
    return pane;
}

QString layoutHelp(BoardLayout layout)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // layout added without its text here.
    switch (layout) {
    case BoardLayout::free:
        return SettingsPanesTexts::tr(
            "Las tarjetas quedan donde las pongas. La barra lateral filtra por proyecto cuando quieres ver solo "
            "uno, y «Ordenar ahora» las pone en cuadrícula.");
    case BoardLayout::zones:
        return SettingsPanesTexts::tr(
            "Cada proyecto es un estante de su color con su nombre: sus agentes en dos columnas, cada uno con "
            "su tamaño, y sus terminales en reposo abajo. Una tarjeta nueva entra al final de su proyecto, o "
            "junto al agente que la creó, y las zonas nunca se enciman.");
    case BoardLayout::columns:
        return SettingsPanesTexts::tr(
            "Una columna por proyecto, con su nombre arriba: sus agentes uno bajo otro, cada uno con su tamaño, "
            "y sus terminales en reposo al final. Con muchos agentes, ponlas en Compacta desde «Tamaño de las "
            "tarjetas».");
    case BoardLayout::status:
        return SettingsPanesTexts::tr(
            "Una columna por estado: te esperan, trabajando, para revisar y detenidos. Se acomoda al elegirlo y "
            "cuando llega o se va una tarjeta, no cada vez que un agente cambia de estado.");
    case BoardLayout::tabs:
        return SettingsPanesTexts::tr(
            "Arriba del tablero tienes una pestaña por proyecto, con cuántas tarjetas tiene y cuántas te "
            "esperan. «Todos» junta los proyectos, cada uno en su lugar.");
    }
    // Reached only by a value outside the enumerators, which a cast from a number can produce; the
    // row then has an empty description.
    return {};
}

// The chosen layout's row: its name, symbol and what it does, rebuilt when the layout changes.
QWidget *layoutAbout(platform::Defaults &defaults)
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("layoutAbout"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    auto show = [holder, column, &defaults] {
        // Old rows are found as direct children of the holder. They are hidden first because
        // deletion waits for the event loop, and a hidden widget takes no room in the layout, so
        // old and new never show together.
        for (SettingsRow *old : holder->findChildren<SettingsRow *>(Qt::FindDirectChildrenOnly)) {
            old->hide();
            old->deleteLater();
        }
        const BoardLayout layout = BoardLayouts::current(defaults);
        // The holder is passed as the parent, which is what lets the search above find this row at
        // the next change.
        column->addWidget(new SettingsRow(BoardLayouts::name(layout), layoutHelp(layout), BoardLayouts::symbol(layout),
                                          nullptr, holder));
    };
    show();
    // Follows the stored key rather than the cards, so the text is also right when the layout is
    // changed outside this pane.
    QObject::connect(&defaults, &platform::Defaults::changed, holder, [show](const QString &key) {
        if (key == Prefs::boardLayout().key)
            show();
    });
    return holder;
}

// The board's picture cards, showing the stored layout and storing the one chosen.
OptionCards *layoutChoice(platform::Defaults &defaults, const LayoutCards &make, QWidget *parent)
{
    OptionCards *cards = make(parent);
    // Layouts travel through the cards as ints, so the cards that make returns must use
    // int(BoardLayout) as their option values, or no card would match the stored layout.
    auto show = [cards, &defaults] { cards->setSelection(int(BoardLayouts::current(defaults))); };
    show();
    QObject::connect(&defaults, &platform::Defaults::changed, cards, [show](const QString &key) {
        if (key == Prefs::boardLayout().key)
            show();
    });
    // The way back from the int: the cast does not check its range, so it relies on the cards
    // offering only real layouts.
    QObject::connect(cards, &OptionCards::activated, cards,
                     [&defaults](const QVariant &value) { BoardLayouts::store(defaults, BoardLayout(value.toInt())); });
    return cards;
}

QWidget *boardPane(platform::Defaults &defaults, QWidget *parent, const LayoutCards &layoutCards)
{
    auto *pane = new Pane(parent);
    SettingsGroup *organize = pane->group(
        SettingsPanesTexts::tr("Organizar"),
        SettingsPanesTexts::tr(
            "También en «Organizar», en la barra de la ventana, y en Ctrl+K. Cada modo se mantiene solo "
            "al crear, cerrar o cambiar de tamaño una tarjeta, y ninguno cambia el tamaño de tus "
            "tarjetas. «Ordenar ahora» (Ctrl+Mayús+L) lo vuelve a aplicar."));
    // The cards are the board's own drawing; a window built without the board has none.
    if (layoutCards)
        organize->addItem(new SettingsBlock(layoutChoice(defaults, layoutCards, organize)));
    // Empty titles give the next two rows groups of their own, apart from the one with the cards.
    pane->group({})->addItem(layoutAbout(defaults));
    pane->group({})->addItem(new SettingsRow(
        SettingsPanesTexts::tr("Tres tamaños"),
        SettingsPanesTexts::tr(
            "Compacta, Normal o Amplia: al soltar la esquina, un agente toma el más cercano. Para todas a la vez, "
            "«Organizar › Tamaño de las tarjetas»; para una, su menú ⋯. Las terminales en reposo muestran solo su "
            "carpeta; un clic las abre."),
        QStringLiteral("rectangle.3.group"), nullptr));
    // The title is given twice, once to the row and once as the switch's own label; keep the two
    // the same, as switchRow does by taking a single title.
    addRow(pane->group(SettingsPanesTexts::tr("Al abrir un agente"),
                       SettingsPanesTexts::tr(
                           "Desde la barra lateral, Ctrl+K, Te esperan o con doble clic en su barra, su tarjeta crece "
                           "hasta llenar la ventana. Esc la regresa a su lugar y a su tamaño.")),
           SettingsPanesTexts::tr("Atenuar las demás tarjetas"),
           SettingsPanesTexts::tr("Modo enfoque: solo la que elegiste se ve con toda su luz"),
           toggle(SettingsPanesTexts::tr("Atenuar las demás tarjetas"), Prefs::focusDims, defaults));
    return pane;
}

QWidget *cardsPane(platform::Defaults &defaults, QWidget *parent)
{
    auto *pane = new Pane(parent);
    addRow(pane->group(SettingsPanesTexts::tr("Tarjetas nuevas"),
                       SettingsPanesTexts::tr("Cada tarjeta se puede cambiar desde su encabezado. Las terminales "
                                              "simples siempre se ven como terminal.")),
           SettingsPanesTexts::tr("Se abren en"), {}, picker(Prefs::defaultFace(), defaults));
    SettingsGroup *visual = pane->group(SettingsPanesTexts::tr("Vista visual"));
    addRow(visual, SettingsPanesTexts::tr("Densidad"), {}, picker(Prefs::visualDensity(), defaults));
    addRow(visual, SettingsPanesTexts::tr("Tamaño del texto"), {}, menu(Prefs::visualTextSize(), defaults));
    addRow(visual, SettingsPanesTexts::tr("Enviar con"),
           SettingsPanesTexts::tr("La otra combinación hace un salto de línea"), picker(Prefs::sendKey(), defaults));
    // Goes straight into the column, beside the groups rather than inside the visual one, because
    // it is a finished widget and not a row.
    pane->add(buildConversationSettings(defaults));
    return pane;
}

// A switch row whose switch is labelled with the row's title.
SettingsRow *switchRow(const QString &title, const QString &about, const QString &symbol,
                       const SwitchPreference &preference, platform::Defaults &defaults)
{
    return new SettingsRow(title, about, symbol, toggle(title, preference, defaults));
}

// The energy pane belongs to keep-awake, which the shell hands in; without it
// the section says so plainly instead of showing nothing.
QWidget *unavailablePane(QWidget *parent)
{
    auto *pane = new Pane(parent);
    pane->group({})->addItem(
        new SettingsBlock(new ToneLabel(SettingsPanesTexts::tr("Mantener el equipo despierto no está disponible aquí."),
                                        13, QFont::Normal, BUI::text2)));
    return pane;
}

} // namespace

// Takes the access object as an argument instead of reaching for the shared one, so a caller can
// supply its own; buildPane passes the shared one. It is held by reference in a lambda and must
// outlive the pane.
QWidget *notificationsPane(Store &store, SystemAccess &access, QWidget *parent)
{
    platform::Defaults &defaults = store.defaults();
    auto *pane = new Pane(parent);
    // Without a notification server nothing reaches the user; the desktop's settings may mend
    // that, and the row goes once a server answers.
    SettingsGroup *blocked = pane->group({});
    blocked->addItem(new SettingsRow(SettingsPanesTexts::tr("Tu escritorio no deja que Corvane te avise"), {},
                                     QStringLiteral("bell.slash"), PermissionPane::systemSettingsButton()));
    const auto follow = [blocked, &access] {
        // Any state but granted shows the row, including one that is not yet decided.
        blocked->setVisible(access.state(Permission::notifications) != PermissionState::granted);
    };
    // Called once by hand because the signal reports later changes only; without it the row would
    // be visible at first even with the permission granted.
    follow();
    QObject::connect(&access, &SystemAccess::changed, blocked, follow);

    SettingsGroup *when = pane->group(SettingsPanesTexts::tr("Avísame cuando un agente"));
    when->addItem(switchRow(
        SettingsPanesTexts::tr("Te espera"),
        SettingsPanesTexts::tr("Un permiso, una pregunta o un plan, con las respuestas como botones en el aviso"),
        QStringLiteral("hand.raised"), Prefs::notifyNeedsYou, defaults));
    when->addItem(switchRow(SettingsPanesTexts::tr("Termina su turno"),
                            SettingsPanesTexts::tr("Con lo que respondió y un campo para mandarle la siguiente orden"),
                            QStringLiteral("checkmark.circle"), Prefs::notifyDone, defaults));
    // Only while finished turns are announced; hiding it keeps the stored value.
    SettingsRow *minTurn = new SettingsRow(
        SettingsPanesTexts::tr("Solo turnos largos"),
        SettingsPanesTexts::tr("Una respuesta rápida la ves al momento; un turno largo te avisa"),
        QStringLiteral("timer"), picker(Prefs::notifyMinTurn(), defaults));
    minTurn->setObjectName(QStringLiteral("minTurn"));
    when->addItem(minTurn);
    // Depends on the stored switch, which is on by default, so the row normally shows. Only its
    // visibility changes here.
    auto showMinTurn = [minTurn, &defaults] { minTurn->setVisible(Prefs::notifyDone.read(defaults)); };
    showMinTurn();
    // Listens to the defaults instead of the switch above, so a change written elsewhere also
    // shows or hides the row.
    QObject::connect(&defaults, &platform::Defaults::changed, minTurn, [showMinTurn](const QString &key) {
        if (key == Prefs::notifyDone.key)
            showMinTurn();
    });
    when->addItem(switchRow(SettingsPanesTexts::tr("Tiene un error o se detiene solo"),
                            SettingsPanesTexts::tr("Con la causa en palabras y Reintentar cuando sirve"),
                            QStringLiteral("exclamationmark.triangle"), Prefs::notifyError, defaults));

    SettingsGroup *how = pane->group(
        {},
        SettingsPanesTexts::tr(
            "Con Corvane al frente no te avisa del agente que estás viendo. Cada agente deja un solo "
            "aviso, que se quita al abrirlo, y los que terminan casi a la vez llegan juntos."));
    how->addItem(switchRow(SettingsPanesTexts::tr("También con Corvane al frente"), {}, QStringLiteral("macwindow"),
                           Prefs::notifyInFront, defaults));
    how->addItem(switchRow(SettingsPanesTexts::tr("Con sonido"), {}, QStringLiteral("speaker.wave.2"),
                           Prefs::notifySound, defaults));

    // Made before its row because the signal is connected here as well. The switch is already
    // bound when toggle returns, and Qt runs slots in the order they were connected, so one bound
    // there to the same signal runs before the badge is refreshed.
    auto *results = toggle(SettingsPanesTexts::tr("Contar también los resultados nuevos"), Prefs::dockCountsResults,
                           defaults);
    // The launcher's count follows the switch at once, not at the next snapshot.
    QObject::connect(results, &PillToggle::toggled, results, [&store] { store.refreshDockBadge(); });
    pane->group(SettingsPanesTexts::tr("Ícono de la app"))
        ->addItem(new SettingsRow(
            SettingsPanesTexts::tr("Contar también los resultados nuevos"),
            SettingsPanesTexts::tr("El número del ícono suma lo que terminó y no has visto, además de quien te espera"),
            QStringLiteral("app.badge"), results));
    return pane;
}

// The one way from a section to its pane. The outside parts matter to two sections only: the
// general pane takes the updates group and the board pane the layout cards, and both cope with an
// empty one.
QWidget *buildPane(SettingsSection section, Store &store, QWidget *parent, const OutsideParts &outside)
{
    platform::Defaults &defaults = store.defaults();
    switch (section) {
    case SettingsSection::general: return generalPane(defaults, parent, outside.updatesGroup);
    case SettingsSection::look: return lookPane(defaults, parent);
    case SettingsSection::board: return boardPane(defaults, parent, outside.layoutCards);
    case SettingsSection::cards: return cardsPane(defaults, parent);
    case SettingsSection::notifications: return notificationsPane(store, SystemAccess::shared(), parent);
    case SettingsSection::permissions: return new PermissionPane(parent);
    case SettingsSection::servers: return new ServerSettings(store, parent);
    case SettingsSection::accounts: return new AccountSettings(store, parent);
    case SettingsSection::browser: return new BrowserSettings(store, parent);
    // Leaves the switch for the notice below, as would a value outside the enumerators. With no
    // default label, a new section without a case can be reported by the compiler.
    case SettingsSection::energy: break;
    }
    return unavailablePane(parent);
}

// Kept apart from buildPane, so the caller decides where the preview goes. The group is returned
// without a parent, and the caller must place it in a layout or delete it.
QWidget *buildCardPreview(platform::Defaults &defaults)
{
    auto *group = new SettingsGroup(
        SettingsPanesTexts::tr("Vista previa"),
        SettingsPanesTexts::tr("Cambia con cada ajuste de abajo. Así se ve una respuesta en una tarjeta visual."));
    // The preview is given the defaults themselves rather than values read from them, so they must
    // outlive it too.
    group->addItem(new SettingsBlock(new CardPreview(defaults)));
    return group;
}

} // namespace corvane
