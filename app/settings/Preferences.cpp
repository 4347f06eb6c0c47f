/*
 * Joins the stored choices, which hold keys, values and fallbacks, with the translated labels that
 * controls show. Each Prefs function builds its preference on the first call and returns the same
 * object from then on. Bindings rely on this, since they keep references to these objects for as
 * long as a control lives.
 */
#include "settings/Preferences.h"

#include "platform/Defaults.h"

#include <QCoreApplication>

namespace corvane {

namespace {

// The texts of this file, in their own translation context.
struct PreferencesTexts {
    Q_DECLARE_TR_FUNCTIONS(Preferences)
};

// Translates at the moment of the call. As the preferences below are built once, their labels stay
// in the language active at first use, so translators must be installed before that.
QString label(const char *text)
{
    return PreferencesTexts::tr(text);
}

} // namespace

// Labels and values are paired by position, so both lists need the same length and order. The
// assertion checks the length in debug builds alone, and nothing checks the order. The address of
// the choice is kept, so it must outlive this object.
ChoicePreference::ChoicePreference(const StoredChoice &choice, const QStringList &labels)
    : stored(&choice), key(choice.key), fallback(choice.fallback)
{
    Q_ASSERT(labels.size() == choice.values.size());
    for (qsizetype i = 0; i < labels.size(); ++i)
        options.push_back({choice.values[i], labels[i]});
}

// The preference decides the stored type, not the QVariant that arrives: a numeric choice handed
// the text "14" stores the number 14. Text that is no number would become 0.
void ChoicePreference::write(platform::Defaults &defaults, const QVariant &value) const
{
    if (isNumber())
        defaults.setNumber(key, value.toDouble());
    else
        defaults.setString(key, value.toString());
}

// The fallback goes along with each read, so a switch's default lives in the preference.
bool SwitchPreference::read(const platform::Defaults &defaults) const
{
    return defaults.boolean(key, fallback);
}

namespace Prefs {

// A function-local static is built on first use, which avoids depending on the order in which
// globals of different source files are set up.
const ChoicePreference &accent()
{
    static const ChoicePreference choice(Stored::accent(),
                                         {label("Arcoíris"), label("Azul"), label("Morado"), label("Rosa"),
                                          label("Verde"), label("Naranja"), label("Turquesa")});
    return choice;
}

const ChoicePreference &appearance()
{
    static const ChoicePreference choice(Stored::appearance(),
                                         {label("Como el sistema"), label("Clara"), label("Oscura")});
    return choice;
}

const ChoicePreference &tileLook()
{
    static const ChoicePreference choice(Stored::tileLook(),
                                         {label("Como la ventana"), label("Claras"), label("Oscuras")});
    return choice;
}

const ChoicePreference &boardLayout()
{
    static const ChoicePreference choice(
        Stored::boardLayout(),
        {label("Libre"), label("Zonas"), label("Columnas"), label("Por estado"), label("Pestañas por proyecto")});
    return choice;
}

const ChoicePreference &defaultFace()
{
    static const ChoicePreference choice(Stored::defaultFace(), {label("Visual"), label("Terminal")});
    return choice;
}

const ChoicePreference &visualDensity()
{
    static const ChoicePreference choice(Stored::visualDensity(), {label("Cómoda"), label("Compacta")});
    return choice;
}

const ChoicePreference &visualTextSize()
{
    static const ChoicePreference choice(Stored::visualTextSize(),
                                         {label("Pequeño"), label("Normal"), label("Grande"), label("Muy grande")});
    return choice;
}

const ChoicePreference &sendKey()
{
    static const ChoicePreference choice(Stored::sendKey(), {label("Enter"), label("Ctrl+Enter")});
    return choice;
}

// The detail rows in the conversation settings take their titles from their own table, not from
// these options, so a new wording or level has to be added in both places.
const ChoicePreference &visualDetail()
{
    static const ChoicePreference choice(Stored::visualDetail(), {label("Resumen"), label("Pasos"), label("Todo")});
    return choice;
}

const ChoicePreference &visualCommands()
{
    static const ChoicePreference choice(Stored::visualCommands(),
                                         {label("Al pasar el cursor"), label("Siempre en la línea")});
    return choice;
}

// motionAbout() describes these levels by their stored strings. A level added here without a
// branch there would get the calm text.
const ChoicePreference &visualMotion()
{
    static const ChoicePreference choice(Stored::visualMotion(),
                                         {label("Completo"), label("Calmado"), label("Ninguno")});
    return choice;
}

// Controls store the value beside a label, never the label itself, so the wording can change
// without touching saved settings.
const ChoicePreference &dictationLanguage()
{
    static const ChoicePreference choice(Stored::dictationLanguage(),
                                         {label("Como la app"), label("Español (México)"), label("Español (España)"),
                                          label("English (US)"), label("English (UK)")});
    return choice;
}

const ChoicePreference &afterDictation()
{
    static const ChoicePreference choice(Stored::afterDictation(),
                                         {label("Dejar el texto para revisarlo"), label("Enviar")});
    return choice;
}

// These labels are wording alone. The number written is the value at the same position in
// Stored::notifyMinTurn(), so changing "30 s" here would not change the stored number.
const ChoicePreference &notifyMinTurn()
{
    static const ChoicePreference choice(Stored::notifyMinTurn(),
                                         {label("Todos"), label("30 s"), label("1 min"), label("5 min")});
    return choice;
}

} // namespace Prefs

} // namespace corvane
