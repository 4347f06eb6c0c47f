#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace corvane {

namespace platform {
class Defaults;
}

// A preference that holds one of a few values: its key, its default and the values it may hold
// (names, or numbers for the few that are numbers). Every reader of the preference reads it
// through here, so a stored value that is not one of them (an older version's, a hand edit)
// reads as the default everywhere, as the settings window shows it.
struct StoredChoice {
    QString key;
    QVariant fallback; // a string makes a named choice, a number a numeric one
    QVariantList values;

    bool isNumber() const { return fallback.typeId() != QMetaType::QString; }
    // The stored value when it is one of `values`, else the fallback.
    QVariant read(const platform::Defaults &defaults) const;
    QString text(const platform::Defaults &defaults) const { return read(defaults).toString(); }
    double number(const platform::Defaults &defaults) const { return read(defaults).toDouble(); }
    // Whether `value` is one of `values`.
    bool holds(const QVariant &value) const;
};

// The preferences that the settings window sets and other parts read.
namespace Stored {
const StoredChoice &accent();
const StoredChoice &appearance();
const StoredChoice &tileLook();
const StoredChoice &boardLayout();
const StoredChoice &defaultFace();
const StoredChoice &visualDensity();
const StoredChoice &visualTextSize();
const StoredChoice &sendKey();
const StoredChoice &visualDetail();
const StoredChoice &visualCommands();
const StoredChoice &visualMotion();
const StoredChoice &dictationLanguage();
const StoredChoice &afterDictation();
const StoredChoice &notifyMinTurn();
} // namespace Stored

} // namespace corvane
