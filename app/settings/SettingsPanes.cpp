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
#include "store/Store.h"
#include "ui/PillPicker.h"
#include "ui/PillStepper.h"
#include "ui/PillToggle.h"
#include "ui/SelectMenu.h"
#include "ui/SettingsBlocks.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("SettingsPanes", text);
}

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
        m_column->addWidget(group);
        return group;
    }

    void add(QWidget *item) { m_column->addWidget(item); }

private:
    QVBoxLayout *m_column;
};

void addRow(SettingsGroup *group, const QString &title, const QString &about, QWidget *control)
{
    group->addItem(new SettingsRow(title, about, {}, control));
}

SelectMenu *menu(const ChoicePreference &preference, platform::Defaults &defaults)
{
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

QWidget *generalPane(platform::Defaults &defaults, QWidget *parent)
{
    auto *pane = new Pane(parent);
    const QString version = QCoreApplication::applicationVersion();
    addRow(pane->group(tr("Actualizaciones")), tr("Versión"), {},
           new ToneLabel(version.isEmpty() ? tr("desarrollo") : version, 13, QFont::Normal, BUI::text2));
    SettingsGroup *dictation = pane->group(tr("Dictado"));
    addRow(dictation, tr("Idioma"), tr("En el que hablas"), menu(Prefs::dictationLanguage(), defaults));
    addRow(dictation, tr("Al terminar"), {}, menu(Prefs::afterDictation(), defaults));
    dictation->addItem(new DictationSupportRow(defaults, deviceSpeechSupport()));
    return pane;
}

// Whole points from 10 to 20, shown as "13 pt".
PillStepper *fontSizeStepper(platform::Defaults &defaults)
{
    auto *stepper = new PillStepper(Prefs::terminalFontMin, Prefs::terminalFontMax);
    auto show = [stepper, &defaults] {
        const double size = std::clamp(defaults.number(Prefs::terminalFontSize, Prefs::terminalFontDefault),
                                       double(Prefs::terminalFontMin), double(Prefs::terminalFontMax));
        stepper->setValue(size);
        stepper->setText(QStringLiteral("%1 pt").arg(size));
    };
    show();
    QObject::connect(&defaults, &platform::Defaults::changed, stepper, [show](const QString &key) {
        if (key == Prefs::terminalFontSize)
            show();
    });
    QObject::connect(stepper, &PillStepper::valueEdited, stepper,
                     [&defaults](double value) { defaults.setNumber(Prefs::terminalFontSize, value); });
    return stepper;
}

QWidget *lookPane(platform::Defaults &defaults, QWidget *parent)
{
    auto *pane = new Pane(parent);
    SettingsGroup *window = pane->group(tr("Ventana"));
    addRow(window, tr("Apariencia"), tr("Clara, oscura o como el sistema"), picker(Prefs::appearance(), defaults));
    addRow(window, tr("Tarjetas"), tr("El aspecto de las tarjetas de los agentes"),
           picker(Prefs::tileLook(), defaults));
    addRow(pane->group(tr("Color"), tr("El dorado de los agentes que te esperan no cambia con el color.")),
           tr("Color de acento"), {}, menu(Prefs::accent(), defaults));
    addRow(pane->group(tr("Terminal")), tr("Tamaño de letra"), tr("De las terminales de las tarjetas"),
           fontSizeStepper(defaults));
    return pane;
}

QWidget *boardPane(platform::Defaults &defaults, QWidget *parent)
{
    auto *pane = new Pane(parent);
    SettingsGroup *board = pane->group(tr("Tablero"));
    addRow(board, tr("Distribución"), tr("Cómo se ordenan las tarjetas"), menu(Prefs::boardLayout(), defaults));
    addRow(board, tr("Atenuar las demás"), tr("Al enfocar una tarjeta"),
           toggle(tr("Atenuar las demás"), Prefs::focusDims, defaults));
    return pane;
}

QWidget *cardsPane(platform::Defaults &defaults, QWidget *parent)
{
    auto *pane = new Pane(parent);
    addRow(pane->group(tr("Tarjetas nuevas"),
                       tr("Cada tarjeta se puede cambiar desde su encabezado. Las terminales "
                          "simples siempre se ven como terminal.")),
           tr("Se abren en"), {}, picker(Prefs::defaultFace(), defaults));
    SettingsGroup *visual = pane->group(tr("Vista visual"));
    addRow(visual, tr("Densidad"), {}, picker(Prefs::visualDensity(), defaults));
    addRow(visual, tr("Tamaño del texto"), {}, menu(Prefs::visualTextSize(), defaults));
    addRow(visual, tr("Enviar con"), tr("La otra combinación hace un salto de línea"),
           picker(Prefs::sendKey(), defaults));
    pane->add(buildConversationSettings(defaults));
    return pane;
}

// A switch row whose switch is labelled with the row's title.
SettingsRow *switchRow(const QString &title, const QString &about, const QString &symbol,
                       const SwitchPreference &preference, platform::Defaults &defaults)
{
    return new SettingsRow(title, about, symbol, toggle(title, preference, defaults));
}

QWidget *notificationsPane(Store &store, const PermissionFacts &facts, QWidget *parent)
{
    platform::Defaults &defaults = store.defaults();
    auto *pane = new Pane(parent);
    // Without a notification server nothing reaches the user; the desktop's settings may mend that.
    if (permissionState(Permission::notifications, facts) != PermissionState::granted) {
        pane->group({})->addItem(new SettingsRow(tr("Tu escritorio no deja que Corvane te avise"), {},
                                                 QStringLiteral("bell.slash"), PermissionPane::systemSettingsButton()));
    }

    SettingsGroup *when = pane->group(tr("Avísame cuando un agente"));
    when->addItem(switchRow(tr("Te espera"),
                            tr("Un permiso, una pregunta o un plan, con las respuestas como botones en el aviso"),
                            QStringLiteral("hand.raised"), Prefs::notifyNeedsYou, defaults));
    when->addItem(switchRow(tr("Termina su turno"),
                            tr("Con lo que respondió y un campo para mandarle la siguiente orden"),
                            QStringLiteral("checkmark.circle"), Prefs::notifyDone, defaults));
    // Only while finished turns are announced; hiding it keeps the stored value.
    SettingsRow *minTurn = new SettingsRow(tr("Solo turnos largos"),
                                           tr("Una respuesta rápida la ves al momento; un turno largo te avisa"),
                                           QStringLiteral("timer"), picker(Prefs::notifyMinTurn(), defaults));
    minTurn->setObjectName(QStringLiteral("minTurn"));
    when->addItem(minTurn);
    auto showMinTurn = [minTurn, &defaults] { minTurn->setVisible(Prefs::notifyDone.read(defaults)); };
    showMinTurn();
    QObject::connect(&defaults, &platform::Defaults::changed, minTurn, [showMinTurn](const QString &key) {
        if (key == Prefs::notifyDone.key)
            showMinTurn();
    });
    when->addItem(switchRow(tr("Tiene un error o se detiene solo"),
                            tr("Con la causa en palabras y Reintentar cuando sirve"),
                            QStringLiteral("exclamationmark.triangle"), Prefs::notifyError, defaults));

    SettingsGroup *how = pane->group(
        {},
        tr("Con Corvane al frente no te avisa del agente que estás viendo. Cada agente deja un solo "
           "aviso, que se quita al abrirlo, y los que terminan casi a la vez llegan juntos."));
    how->addItem(switchRow(tr("También con Corvane al frente"), {}, QStringLiteral("macwindow"), Prefs::notifyInFront,
                           defaults));
    how->addItem(switchRow(tr("Con sonido"), {}, QStringLiteral("speaker.wave.2"), Prefs::notifySound, defaults));

    auto *results = toggle(tr("Contar también los resultados nuevos"), Prefs::dockCountsResults, defaults);
    // The launcher's count follows the switch at once, not at the next snapshot.
    QObject::connect(results, &PillToggle::toggled, results, [&store] { store.refreshDockBadge(); });
    pane->group(tr("Ícono de la app"))
        ->addItem(
            new SettingsRow(tr("Contar también los resultados nuevos"),
                            tr("El número del ícono suma lo que terminó y no has visto, además de quien te espera"),
                            QStringLiteral("app.badge"), results));
    return pane;
}

// The energy pane belongs to keep-awake, which the shell hands in; without it
// the section says so plainly instead of showing nothing.
QWidget *unavailablePane(QWidget *parent)
{
    auto *pane = new Pane(parent);
    pane->group({})->addItem(new SettingsBlock(
        new ToneLabel(tr("Mantener el equipo despierto no está disponible aquí."), 13, QFont::Normal, BUI::text2)));
    return pane;
}

} // namespace

QWidget *buildPane(SettingsSection section, Store &store, QWidget *parent)
{
    platform::Defaults &defaults = store.defaults();
    switch (section) {
    case SettingsSection::general: return generalPane(defaults, parent);
    case SettingsSection::look: return lookPane(defaults, parent);
    case SettingsSection::board: return boardPane(defaults, parent);
    case SettingsSection::cards: return cardsPane(defaults, parent);
    case SettingsSection::notifications: return notificationsPane(store, PermissionFacts::probe(), parent);
    case SettingsSection::permissions: return new PermissionPane(parent);
    case SettingsSection::servers: return new ServerSettings(store, parent);
    case SettingsSection::accounts: return new AccountSettings(store, parent);
    case SettingsSection::browser: return new BrowserSettings(store, parent);
    case SettingsSection::energy: break;
    }
    return unavailablePane(parent);
}

QWidget *buildCardPreview(platform::Defaults &defaults)
{
    auto *group = new SettingsGroup(
        tr("Vista previa"), tr("Cambia con cada ajuste de abajo. Así se ve una respuesta en una tarjeta visual."));
    group->addItem(new SettingsBlock(new CardPreview(defaults)));
    return group;
}

} // namespace corvane
