/*
 * Builds the pane once, in the constructor, and afterwards keeps it in step with Awake. A user's
 * choice goes straight to a setter on Awake; the controls keep no setting of their own.
 * showState() does the opposite trip: it reads Awake and puts the result in every menu, switch and
 * live line. It runs as the update of m_tracker, so the constructor must create all the widgets
 * before it starts tracking.
 */
#include "awake/EnergySettings.h"

#include "awake/Awake.h"
#include "awake/AwakeLook.h"
#include "awake/AwakeMenuSection.h"
#include "ui/AccentState.h"
#include "ui/Icons.h"
#include "ui/PillButton.h"
#include "ui/PillToggle.h"
#include "ui/SelectMenu.h"
#include "ui/SettingsBlocks.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The explanatory line of a row, which this pane keeps current.
QLabel *aboutOf(SettingsRow *row)
{
    // Takes the first label that is not the title, so the order of the row's children matters when
    // the row's control is itself an unnamed QLabel, as m_symbol is.
    for (QLabel *label : row->findChildren<QLabel *>()) {
        if (label->objectName() != u"title")
            return label;
    }
    // showState() uses the stored results without a check, so a row passed here must have such a
    // label.
    return nullptr;
}

// Takes the options by value and moves them on, so callers can pass a braced list.
SelectMenu *menu(std::vector<SelectMenu::Option> options)
{
    return new SelectMenu(std::move(options));
}

} // namespace

// The groups are built first, while the live lines are still blank; the first values come from
// showState() through the tracker at the end.
EnergySettings::EnergySettings(Awake &awake, QWidget *parent) : QWidget(parent), m_awake(awake)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    // Each option pairs the mode's raw string with its visible title. The raw string is what comes
    // back on activation and what showState() selects by, so both sides must use rawValue().
    std::vector<SelectMenu::Option> modes;
    for (const AwakeMode mode : allAwakeModes)
        modes.push_back({rawValue(mode), title(mode)});
    m_mode = menu(std::move(modes));
    connect(m_mode, &SelectMenu::activated, this,
            [this](const QVariant &value) { m_awake.choose(awakeModeFromRaw(value.toString())); });
    // The values are whole minutes, with 0 for no wait. showState() selects by the same number, so
    // a grace period stored in Awake needs its option here to be shown.
    m_grace = menu({{0, tr("Ninguno")}, {2, tr("2 minutos")}, {5, tr("5 minutos")}, {15, tr("15 minutos")}});
    connect(m_grace, &SelectMenu::activated, this, [this](const QVariant &value) { m_awake.setGrace(value.toInt()); });
    // The values are battery percentages; 0 stands for never letting go because of the battery, so
    // it comes last although it is the smallest.
    m_floor = menu({{10, tr("Al 10 %")}, {20, tr("Al 20 %")}, {30, tr("Al 30 %")}, {0, tr("Nunca")}});
    connect(m_floor, &SelectMenu::activated, this,
            [this](const QVariant &value) { m_awake.setBatteryFloor(value.toInt()); });
    // These keys are handed to Awake as they are, and showState() compares against "sleepNow" to
    // decide on the extra line. Rename a key in both places.
    m_afterwards = menu({{QStringLiteral("sleep"), tr("Dejar que duerma solo")},
                         {QStringLiteral("sleepNow"), tr("Mandarlo a reposo")},
                         {QStringLiteral("notify"), tr("Avisarme")}});
    connect(m_afterwards, &SelectMenu::activated, this,
            [this](const QVariant &value) { m_awake.setAfterwards(value.toString()); });
    // Stays empty until showState() gives it a pixmap.
    m_symbol = new QLabel;

    // A blank line holds the place of the lines this pane fills in.
    const QString live = QStringLiteral(" ");
    auto *keep = new SettingsGroup(
        tr("Mantener despierto"),
        tr("Corvane no deja que el equipo se duerma solo mientras sus agentes trabajan, y lo "
           "suelta cuando terminan. Si Corvane se cierra, el equipo vuelve a dormir como "
           "siempre."));
    // The symbol takes the place that a control has in the other rows.
    auto *now = new SettingsRow(tr("Ahora"), live, QString(), m_symbol);
    m_now = aboutOf(now);
    keep->addItem(now);
    auto *mode = new SettingsRow(tr("Modo"), live, QString(), m_mode);
    m_modeLine = aboutOf(mode);
    keep->addItem(mode);
    keep->addItem(new SettingsRow(tr("Margen al terminar"),
                                  tr("Espera antes de dejarlo dormir, por si otro agente empieza"), QString(),
                                  m_grace));
    keep->addItem(new SettingsRow(tr("Tareas programadas"),
                                  tr("Mantenerlo despierto si una tarea va a correr en las próximas 8 horas"),
                                  QString(), toggle(tr("Tareas programadas"), &Awake::routines, &Awake::setRoutines)));
    keep->addItem(new SettingsRow(
        tr("Contar a los que te esperan"), tr("Un agente que espera tu respuesta no pierde nada si el equipo duerme"),
        QString(), toggle(tr("Contar a los que te esperan"), &Awake::countWaiting, &Awake::setCountWaiting)));

    auto *screen = new SettingsGroup(tr("Pantalla"),
                                     tr("Con la tapa cerrada y sin monitor externo, un portátil se duerme de todos "
                                        "modos. El reposo que pides desde el sistema también se cumple."));
    screen->addItem(new SettingsRow(
        tr("Dejar que se apague la pantalla"), tr("El equipo sigue trabajando con la pantalla apagada y bloqueada"),
        QString(),
        toggle(tr("Dejar que se apague la pantalla"), &Awake::allowDisplaySleep, &Awake::setAllowDisplaySleep)));
    // An action and not a setting: it is not in m_toggles, and showState() never touches it.
    auto *sleepNow = new PillButton(tr("Apagar"), PillButton::Kind::outline);
    sleepNow->setObjectName(QStringLiteral("sleepDisplay"));
    connect(sleepNow, &QPushButton::clicked, this, [this] { m_awake.sleepDisplay(); });
    // The shortcut is put into the text once, when the pane is built.
    screen->addItem(new SettingsRow(
        tr("Apagar la pantalla ahora"),
        tr("También con %1 o desde el menú de Corvane").arg(sleepDisplayKeys().toString(QKeySequence::NativeText)),
        QString(), sleepNow));

    auto *limits = new SettingsGroup(tr("Límites"));
    limits->addItem(new SettingsRow(tr("Solo enchufado"), tr("Con batería el equipo duerme como siempre"), QString(),
                                    toggle(tr("Solo enchufado"), &Awake::pluggedInOnly, &Awake::setPluggedInOnly)));
    auto *floor = new SettingsRow(tr("Soltarlo con batería baja"), live, QString(), m_floor);
    m_batteryLine = aboutOf(floor);
    limits->addItem(floor);
    limits->addItem(new SettingsRow(
        tr("Soltarlo si se calienta"), tr("Cuando el equipo llega a la temperatura en la que empieza a enfriarse"),
        QString(), toggle(tr("Soltarlo si se calienta"), &Awake::releaseWhenHot, &Awake::setReleaseWhenHot)));

    auto *after = new SettingsGroup(tr("Cuando terminan"));
    auto *last = new SettingsRow(tr("Después del último agente"), live, QString(), m_afterwards);
    m_afterwardsLine = aboutOf(last);
    after->addItem(last);
    after->addItem(new SettingsRow(
        tr("Avisarme si durmió con agentes trabajando"),
        tr("Al despertar, con un botón para reanudar los que se cortaron"), QString(),
        toggle(tr("Avisarme si durmió con agentes trabajando"), &Awake::wakeNotice, &Awake::setWakeNotice)));

    // The order of this list is the order of the groups on screen.
    for (QWidget *group : {static_cast<QWidget *>(keep), static_cast<QWidget *>(screen), static_cast<QWidget *>(limits),
                           static_cast<QWidget *>(after)})
        column->addWidget(group);
    // Takes up the spare height, so the groups stay together at the top of a tall window.
    column->addStretch();

    // Must stay last: showState() dereferences every label and menu created above and walks
    // m_toggles.
    m_tracker.setUpdate([this] { showState(); });
    m_tracker.track();
}

// Ties one switch to one boolean setting through two member pointers. The setter is bound to the
// click here; the getter is kept in m_toggles, so showState() can refresh all switches in one loop
// and a new one needs no code there.
PillToggle *EnergySettings::toggle(const QString &title, bool (Awake::*read)() const, void (Awake::*write)(bool))
{
    auto *control = new PillToggle(title);
    // As Qt's buttons define it, clicked comes from the user and not from setChecked(), so
    // refreshing a switch does not write the setting back.
    connect(control, &PillToggle::clicked, this, [this, write](bool on) { (m_awake.*write)(on); });
    m_toggles.append({control, read});
    return control;
}

// Refreshes everything on each run instead of working out what changed. Values that should keep
// the pane current must be read in here, under the tracker.
void EnergySettings::showState()
{
    const AwakeState &state = m_awake.state();
    // Read under tracking, so a new accent recolours the symbol.
    (void)AccentState::shared().accent();
    // The device pixel ratio is passed so that the symbol suits the scale of the screen the pane
    // is on.
    m_symbol->setPixmap(Icons::pixmap(awakeSymbol(state), 15, awakeTint(state, this), devicePixelRatioF()));
    m_now->setText(m_awake.summary());
    const AwakeMode mode = m_awake.mode();
    m_mode->setSelection(rawValue(mode));
    m_modeLine->setText(isTimed(mode) ? tr("Al terminar vuelve al modo que tenías")
                                      : tr("También en el menú de Corvane de la bandeja del sistema"));
    m_grace->setSelection(m_awake.grace());
    m_floor->setSelection(m_awake.batteryFloor());
    // Holds no value on a computer without a battery. With 63 the line reads "Ahora: 63 %"; the
    // last percent sign is not a placeholder and stays as it is.
    const auto percent = m_awake.power().percent;
    m_batteryLine->setText(percent ? tr("Ahora: %1 %").arg(*percent) : tr("Este equipo no tiene batería"));
    const QString afterwards = m_awake.afterwards();
    m_afterwards->setSelection(afterwards);
    // Only "sleepNow" has a condition to explain. For the other choices the text is cleared and
    // the label hidden, so the row shows no empty line.
    m_afterwardsLine->setText(afterwards == u"sleepNow" ? tr("Solo si nadie ha usado el equipo durante el margen")
                                                        : QString());
    m_afterwardsLine->setVisible(afterwards == u"sleepNow");
    // Calls each stored getter on Awake, in the order the switches were created.
    for (const auto &[control, read] : std::as_const(m_toggles))
        control->setChecked((m_awake.*read)());
}

} // namespace corvane
