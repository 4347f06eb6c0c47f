#include "settings/SettingsPanes.h"

#include "platform/Defaults.h"
#include "settings/AccountSettings.h"
#include "settings/BrowserSettings.h"
#include "settings/CardPreview.h"
#include "settings/PermissionPane.h"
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

QWidget *generalPane(platform::Defaults &defaults, QWidget *parent, const OutsideGroup &updatesGroup)
{
    auto *pane = new Pane(parent);
    if (updatesGroup) {
        pane->layout()->addWidget(updatesGroup(pane));
    } else {
        const QString version = QCoreApplication::applicationVersion();
        addRow(pane->group(tr("Actualizaciones")), tr("Versión"), {},
               new ToneLabel(version.isEmpty() ? tr("desarrollo") : version, 13, QFont::Normal, BUI::text2));
    }
    SettingsGroup *dictation = pane->group(tr("Dictado"));
    addRow(dictation, tr("Idioma"), tr("En el que hablas"), menu(Prefs::dictationLanguage(), defaults));
    addRow(dictation, tr("Al terminar"), {}, menu(Prefs::afterDictation(), defaults));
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
    SettingsGroup *cards = pane->group(tr("Tarjetas nuevas"));
    addRow(cards, tr("Cara al abrir"), tr("La de los agentes nuevos"), picker(Prefs::defaultFace(), defaults));
    SettingsGroup *face = pane->group(tr("Conversación"));
    addRow(face, tr("Densidad"), {}, picker(Prefs::visualDensity(), defaults));
    addRow(face, tr("Tamaño del texto"), {}, menu(Prefs::visualTextSize(), defaults));
    addRow(face, tr("Enviar con"), {}, picker(Prefs::sendKey(), defaults));
    addRow(face, tr("Detalle"), tr("Cuánto del trabajo se muestra"), picker(Prefs::visualDetail(), defaults));
    addRow(face, tr("Comandos"), {}, menu(Prefs::visualCommands(), defaults));
    addRow(face, tr("Cerrar grupos terminados"), {},
           toggle(tr("Cerrar grupos terminados"), Prefs::visualCloseGroups, defaults));
    addRow(face, tr("Movimiento"), {}, picker(Prefs::visualMotion(), defaults));
    return pane;
}

QWidget *notificationsPane(platform::Defaults &defaults, QWidget *parent)
{
    auto *pane = new Pane(parent);
    SettingsGroup *when = pane->group(tr("Avisarme cuando"));
    addRow(when, tr("Un agente te necesita"), {}, toggle(tr("Un agente te necesita"), Prefs::notifyNeedsYou, defaults));
    addRow(when, tr("Un agente termina"), {}, toggle(tr("Un agente termina"), Prefs::notifyDone, defaults));
    addRow(when, tr("Un agente falla"), {}, toggle(tr("Un agente falla"), Prefs::notifyError, defaults));
    SettingsGroup *how = pane->group(tr("Cómo"));
    addRow(how, tr("También con Corvane delante"), {},
           toggle(tr("También con Corvane delante"), Prefs::notifyInFront, defaults));
    addRow(how, tr("Con sonido"), {}, toggle(tr("Con sonido"), Prefs::notifySound, defaults));
    addRow(how, tr("Turnos más largos que"), tr("Los más cortos terminan sin aviso"),
           menu(Prefs::notifyMinTurn(), defaults));
    addRow(how, tr("Contar resultados en el icono"), tr("Además de los agentes que esperan"),
           toggle(tr("Contar resultados en el icono"), Prefs::dockCountsResults, defaults));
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

QWidget *buildPane(SettingsSection section, Store &store, QWidget *parent, const OutsideGroup &updatesGroup)
{
    platform::Defaults &defaults = store.defaults();
    switch (section) {
    case SettingsSection::general: return generalPane(defaults, parent, updatesGroup);
    case SettingsSection::look: return lookPane(defaults, parent);
    case SettingsSection::board: return boardPane(defaults, parent);
    case SettingsSection::cards: return cardsPane(defaults, parent);
    case SettingsSection::notifications: return notificationsPane(defaults, parent);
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
    return new CardPreview(defaults);
}

} // namespace corvane
