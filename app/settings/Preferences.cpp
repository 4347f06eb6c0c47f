#include "settings/Preferences.h"

#include "platform/Defaults.h"

#include <QCoreApplication>

namespace corvane {

namespace {

// The texts of this file, in their own translation context.
struct PreferencesTexts {
    Q_DECLARE_TR_FUNCTIONS(Preferences)
};

ChoicePreference textChoice(const char *key, const char *fallback, std::vector<ChoiceOption> options)
{
    return {QString::fromLatin1(key), QString::fromLatin1(fallback), std::move(options)};
}

ChoiceOption option(const char *value, const char *label)
{
    return {QString::fromUtf8(value), PreferencesTexts::tr(label)};
}

} // namespace

QVariant ChoicePreference::read(const platform::Defaults &defaults) const
{
    const QVariant stored = isNumber() ? QVariant(defaults.number(key, fallback.toDouble()))
                                       : QVariant(defaults.string(key, fallback.toString()));
    for (const ChoiceOption &option : options) {
        // Numbers compare by value, so a stored 30 matches an option of 30.0.
        if (isNumber() ? option.value.toDouble() == stored.toDouble() : option.value == stored)
            return option.value;
    }
    return fallback;
}

void ChoicePreference::write(platform::Defaults &defaults, const QVariant &value) const
{
    if (isNumber())
        defaults.setNumber(key, value.toDouble());
    else
        defaults.setString(key, value.toString());
}

bool SwitchPreference::read(const platform::Defaults &defaults) const
{
    return defaults.boolean(key, fallback);
}

namespace Prefs {

const ChoicePreference &accent()
{
    static const ChoicePreference choice = textChoice(
        "accent", "blue",
        {option("rainbow", "Arcoíris"), option("blue", "Azul"), option("purple", "Morado"), option("pink", "Rosa"),
         option("green", "Verde"), option("orange", "Naranja"), option("teal", "Turquesa")});
    return choice;
}

const ChoicePreference &appearance()
{
    static const ChoicePreference choice = textChoice(
        "appearance", "system",
        {option("system", "Como el sistema"), option("light", "Clara"), option("dark", "Oscura")});
    return choice;
}

const ChoicePreference &tileLook()
{
    static const ChoicePreference choice = textChoice(
        "tileLook", "auto", {option("auto", "Como la ventana"), option("light", "Claras"), option("dark", "Oscuras")});
    return choice;
}

const ChoicePreference &boardLayout()
{
    static const ChoicePreference choice = textChoice("boardLayout", "free",
                                                      {option("free", "Libre"), option("zones", "Zonas"),
                                                       option("columns", "Columnas"), option("status", "Por estado"),
                                                       option("tabs", "Pestañas por proyecto")});
    return choice;
}

const ChoicePreference &defaultFace()
{
    static const ChoicePreference choice = textChoice("defaultFace", "visual",
                                                      {option("visual", "Visual"), option("terminal", "Terminal")});
    return choice;
}

const ChoicePreference &visualDensity()
{
    static const ChoicePreference choice = textChoice("visualDensity", "comfortable",
                                                      {option("comfortable", "Cómoda"), option("compact", "Compacta")});
    return choice;
}

const ChoicePreference &visualTextSize()
{
    static const ChoicePreference choice{QStringLiteral("visualTextSize"),
                                         15.0,
                                         {{14.0, PreferencesTexts::tr("Pequeño")},
                                          {15.0, PreferencesTexts::tr("Normal")},
                                          {16.5, PreferencesTexts::tr("Grande")},
                                          {18.0, PreferencesTexts::tr("Muy grande")}}};
    return choice;
}

const ChoicePreference &sendKey()
{
    static const ChoicePreference choice = textChoice("sendKey", "enter",
                                                      {option("enter", "Enter"), option("command", "Ctrl+Enter")});
    return choice;
}

const ChoicePreference &visualDetail()
{
    static const ChoicePreference choice = textChoice(
        "visualDetail", "steps", {option("result", "Resumen"), option("steps", "Pasos"), option("all", "Todo")});
    return choice;
}

const ChoicePreference &visualCommands()
{
    static const ChoicePreference choice = textChoice(
        "visualCommands", "hover", {option("hover", "Al pasar el cursor"), option("always", "Siempre en la línea")});
    return choice;
}

const ChoicePreference &visualMotion()
{
    static const ChoicePreference choice = textChoice(
        "visualMotion", "calm", {option("full", "Completo"), option("calm", "Calmado"), option("none", "Ninguno")});
    return choice;
}

const ChoicePreference &dictationLanguage()
{
    static const ChoicePreference choice = textChoice(
        "dictationLanguage", "",
        {option("", "Como la app"), option("es-MX", "Español (México)"), option("es-ES", "Español (España)"),
         option("en-US", "English (US)"), option("en-GB", "English (UK)")});
    return choice;
}

const ChoicePreference &afterDictation()
{
    static const ChoicePreference choice = textChoice(
        "afterDictation", "leave", {option("leave", "Dejar el texto para revisarlo"), option("send", "Enviar")});
    return choice;
}

const ChoicePreference &notifyMinTurn()
{
    static const ChoicePreference choice{QStringLiteral("notifyMinTurn"),
                                         0.0,
                                         {{0.0, PreferencesTexts::tr("Todos")},
                                          {30.0, PreferencesTexts::tr("30 s")},
                                          {60.0, PreferencesTexts::tr("1 min")},
                                          {300.0, PreferencesTexts::tr("5 min")}}};
    return choice;
}

} // namespace Prefs

} // namespace corvane
