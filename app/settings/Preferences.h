#pragma once

#include "store/StoredChoice.h"
#include "ui/ChoiceOption.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace corvane {

namespace platform {
class Defaults;
}

// A stored choice (store/StoredChoice.h) with the labels the settings window shows for its
// values, in their order.
struct ChoicePreference {
    const StoredChoice *stored;
    QString key;
    QVariant fallback;
    std::vector<ChoiceOption> options;

    ChoicePreference(const StoredChoice &choice, const QStringList &labels);

    bool isNumber() const { return stored->isNumber(); }
    // The stored value when it is one of the options, else the fallback.
    QVariant read(const platform::Defaults &defaults) const { return stored->read(defaults); }
    void write(platform::Defaults &defaults, const QVariant &value) const;
};

// An on/off preference and its default.
struct SwitchPreference {
    QString key;
    bool fallback;

    bool read(const platform::Defaults &defaults) const;
};

// The preferences the settings window sets; other subsystems read the same
// keys with the same defaults.
namespace Prefs {
const ChoicePreference &accent();
const ChoicePreference &appearance();
const ChoicePreference &tileLook();
const ChoicePreference &boardLayout();
const ChoicePreference &defaultFace();
const ChoicePreference &visualDensity();
const ChoicePreference &visualTextSize();
const ChoicePreference &sendKey();
const ChoicePreference &visualDetail();
const ChoicePreference &visualCommands();
const ChoicePreference &visualMotion();
const ChoicePreference &dictationLanguage();
const ChoicePreference &afterDictation();
const ChoicePreference &notifyMinTurn();

inline const SwitchPreference focusDims{QStringLiteral("focusDims"), true};
inline const SwitchPreference visualCloseGroups{QStringLiteral("visualCloseGroups"), true};
inline const SwitchPreference notifyNeedsYou{QStringLiteral("notifyNeedsYou"), true};
inline const SwitchPreference notifyDone{QStringLiteral("notifyDone"), true};
inline const SwitchPreference notifyError{QStringLiteral("notifyError"), true};
inline const SwitchPreference notifyInFront{QStringLiteral("notifyInFront"), false};
inline const SwitchPreference notifySound{QStringLiteral("notifySound"), true};
inline const SwitchPreference dockCountsResults{QStringLiteral("dockCountsResults"), false};

// The cards' terminal font size in points, whole steps from 10 to 20.
inline const QString terminalFontSize = QStringLiteral("terminalFontSize");
inline constexpr int terminalFontDefault = 13, terminalFontMin = 10, terminalFontMax = 20;
} // namespace Prefs

} // namespace corvane
