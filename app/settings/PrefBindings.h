#pragma once

namespace corvane {

namespace platform {
class Defaults;
}

struct ChoicePreference;
struct SwitchPreference;
class PillPicker;
class PillToggle;
class SelectMenu;

// Ties a control to a stored preference both ways: the control shows the
// stored value, stores what the user picks, and follows changes made anywhere
// else (another window, a menu) for as long as it lives.
void bindPreference(SelectMenu *menu, const ChoicePreference &preference, platform::Defaults &defaults);
void bindPreference(PillPicker *picker, const ChoicePreference &preference, platform::Defaults &defaults);
void bindPreference(PillToggle *toggle, const SwitchPreference &preference, platform::Defaults &defaults);

} // namespace corvane
