/*
 * Keeps controls and stored preferences in step. Each binding shows the stored value at once,
 * shows it again when its key changes, and writes what the user picks. Both directions use the
 * control as context object, so they end with it, while Defaults must outlive it.
 */
#include "settings/PrefBindings.h"

#include "platform/Defaults.h"
#include "settings/Preferences.h"
#include "ui/PillPicker.h"
#include "ui/PillToggle.h"
#include "ui/SelectMenu.h"

namespace corvane {

namespace {

// Calls `show` now and after every write of the key, while `control` lives.
template <typename Show>
void follow(QObject *control, const QString &key, platform::Defaults &defaults, Show show)
{
    show();
    QObject::connect(&defaults, &platform::Defaults::changed, control, [key, show](const QString &changed) {
        if (changed == key)
            show();
    });
}

// The preference is captured by reference and must outlive the control; the static objects the
// Prefs functions return do.
template <typename Control>
void bindChoice(Control *control, const ChoicePreference &preference, platform::Defaults &defaults)
{
    follow(control, preference.key, defaults,
           [control, &preference, &defaults] { control->setSelection(preference.read(defaults)); });
    QObject::connect(control, &Control::activated, control,
                     [&preference, &defaults](const QVariant &value) { preference.write(defaults, value); });
}

} // namespace

void bindPreference(SelectMenu *menu, const ChoicePreference &preference, platform::Defaults &defaults)
{
    bindChoice(menu, preference, defaults);
}

void bindPreference(PillPicker *picker, const ChoicePreference &preference, platform::Defaults &defaults)
{
    bindChoice(picker, preference, defaults);
}

void bindPreference(PillToggle *toggle, const SwitchPreference &preference, platform::Defaults &defaults)
{
    follow(toggle, preference.key, defaults, [toggle, preference, &defaults] {
        // setChecked would emit toggled, and the connection below would write the value just read
        // back to the store. Blocking the signals breaks that loop.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(preference.read(defaults));
    });
    QObject::connect(toggle, &PillToggle::toggled, toggle,
                     [preference, &defaults](bool on) { defaults.setBoolean(preference.key, on); });
}

} // namespace corvane
