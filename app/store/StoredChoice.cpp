/*
 * Describes settings that allow a fixed set of values, each with its key in the defaults, its
 * fallback and its choices. Readers go through read(), which returns the fallback for a stored
 * value outside the set, so they need not check it themselves. Each function in Stored builds its
 * choice at the first call and returns that same object from then on.
 */
#include "store/StoredChoice.h"

#include "platform/Defaults.h"

#include <algorithm>

namespace corvane {

namespace {

// Builds a choice between texts. The strings are read as Latin-1, so keys and values must stay
// within it.
StoredChoice named(const char *key, const char *fallback, std::initializer_list<const char *> values)
{
    StoredChoice choice{QString::fromLatin1(key), QString::fromLatin1(fallback), {}};
    for (const char *value : values)
        choice.values << QString::fromLatin1(value);
    return choice;
}

// Builds a choice between numbers. The double parameters turn whole literals such as 15 into
// doubles, so the fallback and the values share one type.
StoredChoice numeric(const char *key, double fallback, std::initializer_list<double> values)
{
    StoredChoice choice{QString::fromLatin1(key), fallback, {}};
    for (const double value : values)
        choice.values << value;
    return choice;
}

} // namespace

bool StoredChoice::holds(const QVariant &value) const
{
    // Numbers compare by value, so a stored 30 is the choice 30.0.
    return std::ranges::any_of(values, [&](const QVariant &each) {
        // The kind of the choice, not that of the value, decides how both sides are converted
        // before they are compared.
        return isNumber() ? each.toDouble() == value.toDouble() : each.toString() == value.toString();
    });
}

// Reads the setting and never returns a stored value outside the set. Nothing is written back, so
// an unknown value stays in the defaults.
QVariant StoredChoice::read(const platform::Defaults &defaults) const
{
    // The fallback also stands in for an absent key, which therefore passes holds() as long as the
    // fallback is one of the values.
    const QVariant stored = isNumber() ? QVariant(defaults.number(key, fallback.toDouble()))
                                       : QVariant(defaults.string(key, fallback.toString()));
    return holds(stored) ? stored : fallback;
}

namespace Stored {

const StoredChoice &accent()
{
    // The fallback is given on its own and need not be the first value: here it is the second.
    static const StoredChoice choice = named("accent", "blue",
                                             {"rainbow", "blue", "purple", "pink", "green", "orange", "teal"});
    return choice;
}

const StoredChoice &appearance()
{
    static const StoredChoice choice = named("appearance", "system", {"system", "light", "dark"});
    return choice;
}

const StoredChoice &tileLook()
{
    static const StoredChoice choice = named("tileLook", "auto", {"auto", "light", "dark"});
    return choice;
}

const StoredChoice &boardLayout()
{
    // BoardLayouts and the stored text must agree on these names; a stored "grid" would read as
    // "free".
    static const StoredChoice choice = named("boardLayout", "free", {"free", "zones", "columns", "status", "tabs"});
    return choice;
}

const StoredChoice &defaultFace()
{
    static const StoredChoice choice = named("defaultFace", "visual", {"visual", "terminal"});
    return choice;
}

const StoredChoice &visualDensity()
{
    static const StoredChoice choice = named("visualDensity", "comfortable", {"comfortable", "compact"});
    return choice;
}

const StoredChoice &visualTextSize()
{
    // A stored 16.5 is kept, while 17 lies between two choices and reads as 15; nothing is rounded
    // to the nearest one.
    static const StoredChoice choice = numeric("visualTextSize", 15, {14, 15, 16.5, 18});
    return choice;
}

const StoredChoice &sendKey()
{
    static const StoredChoice choice = named("sendKey", "enter", {"enter", "command"});
    return choice;
}

const StoredChoice &visualDetail()
{
    static const StoredChoice choice = named("visualDetail", "steps", {"result", "steps", "all"});
    return choice;
}

const StoredChoice &visualCommands()
{
    static const StoredChoice choice = named("visualCommands", "hover", {"hover", "always"});
    return choice;
}

const StoredChoice &visualMotion()
{
    // A fallback must be repeated among the values, as "calm" is, for holds() to accept it.
    static const StoredChoice choice = named("visualMotion", "calm", {"full", "calm", "none"});
    return choice;
}

const StoredChoice &dictationLanguage()
{
    static const StoredChoice choice = named("dictationLanguage", "", {"", "es-MX", "es-ES", "en-US", "en-GB"});
    return choice;
}

const StoredChoice &afterDictation()
{
    static const StoredChoice choice = named("afterDictation", "leave", {"leave", "send"});
    return choice;
}

const StoredChoice &notifyMinTurn()
{
    // Here 0 is a choice as well as the fallback: a stored 60 is kept and a stored 45 reads as 0.
    static const StoredChoice choice = numeric("notifyMinTurn", 0, {0, 30, 60, 300});
    return choice;
}

} // namespace Stored

} // namespace corvane
