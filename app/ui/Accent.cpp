/*
 * Turns an accent into its stored name, its Spanish label and its colours, and turns the stored
 * name back into an accent. The current accent comes from the preference's text by way of the name
 * lookup, with blue when no name fits. The named tones are picked from the accent's five-step
 * ramp, and some accents replace or shift a few of them through a fixed deep colour.
 */
#include "ui/Accent.h"

#include "store/StoredChoice.h"

#include "platform/Defaults.h"
#include "ui/HexColor.h"

#include <QCoreApplication>

namespace corvane {

namespace {

// Accents whose lighter ramps need a deeper fixed tone for text and shadows.
std::optional<quint32> deepConstant(Accent accent)
{
    // Having a value here counts as well as the value itself: tones() also takes it as the sign to
    // darken the button by one ramp step.
    switch (accent) {
    case Accent::pink: return 0x9D174D;
    case Accent::green: return 0x166534;
    case Accent::orange: return 0x9A3412;
    case Accent::teal: return 0x115E59;
    default: return std::nullopt;
    }
}

} // namespace

QString rawValue(Accent accent)
{
    switch (accent) {
    case Accent::rainbow: return QStringLiteral("rainbow");
    case Accent::blue: return QStringLiteral("blue");
    case Accent::purple: return QStringLiteral("purple");
    case Accent::pink: return QStringLiteral("pink");
    case Accent::green: return QStringLiteral("green");
    case Accent::orange: return QStringLiteral("orange");
    case Accent::teal: return QStringLiteral("teal");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler that
    // checks switches can point out an accent added without a case.
    return {};
}

std::optional<Accent> accentFromRaw(QStringView raw)
{
    // Compares against rawValue(), so the two directions cannot drift apart. An accent left out of
    // allAccents would never be found, even with a name of its own.
    for (const Accent accent : allAccents)
        if (raw == rawValue(accent))
            return accent;
    return std::nullopt;
}

QString accentName(Accent accent)
{
    switch (accent) {
    case Accent::rainbow: return QCoreApplication::translate("Accent", "Arcoíris");
    case Accent::blue: return QCoreApplication::translate("Accent", "Azul");
    case Accent::purple: return QCoreApplication::translate("Accent", "Morado");
    case Accent::pink: return QCoreApplication::translate("Accent", "Rosa");
    case Accent::green: return QCoreApplication::translate("Accent", "Verde");
    case Accent::orange: return QCoreApplication::translate("Accent", "Naranja");
    case Accent::teal: return QCoreApplication::translate("Accent", "Turquesa");
    }
    return {};
}

Accent currentAccent()
{
    return accentFromRaw(Stored::accent().text(platform::Defaults::shared())).value_or(Accent::blue);
}

const std::array<quint32, 5> &ramp(Accent accent)
{
    // Static tables, so the reference handed out stays valid for the rest of the program.
    static const std::array<quint32, 5> violet{0xC4B5FD, 0xA78BFA, 0x8B5CF6, 0x7C3AED, 0x6D28D9};
    static const std::array<quint32, 5> blue{0x8EC5FF, 0x51A2FF, 0x2B7FFF, 0x155DFC, 0x1447E6};
    static const std::array<quint32, 5> pink{0xF9A8D4, 0xF472B6, 0xEC4899, 0xDB2777, 0xBE185D};
    static const std::array<quint32, 5> green{0x86EFAC, 0x4ADE80, 0x22C55E, 0x16A34A, 0x15803D};
    static const std::array<quint32, 5> orange{0xFDBA74, 0xFB923C, 0xF97316, 0xEA580C, 0xC2410C};
    static const std::array<quint32, 5> teal{0x5EEAD4, 0x2DD4BF, 0x14B8A6, 0x0D9488, 0x0F766E};
    switch (accent) {
    case Accent::rainbow:
    case Accent::purple: return violet; // the rainbow differs only in its own swatch
    case Accent::blue: return blue;
    case Accent::pink: return pink;
    case Accent::green: return green;
    case Accent::orange: return orange;
    case Accent::teal: return teal;
    }
    return blue;
}

AccentTones tones(Accent accent)
{
    const auto &r = ramp(accent);
    const auto constant = deepConstant(accent);
    // Without a fixed tone the darkest ramp step serves: blue gets 0x1447E6, while green gets
    // 0x166534 rather than its last step, 0x15803D.
    const QColor deep = rgb(constant.value_or(r[4]));
    const bool darkerButton = constant.has_value();
    // Pink has a fixed tone but is left out here, so its fill runs from 0xDB2777 to 0xBE185D like
    // an ordinary accent's, while green's runs from 0x15803D to 0x166534.
    const bool deepFill = accent == Accent::green || accent == Accent::orange || accent == Accent::teal;
    return AccentTones{
        .c500 = rgb(r[2]),
        .c600 = rgb(r[3]),
        .button = rgb(darkerButton ? r[4] : r[3]),
        .deep = deep,
        .ink = AdaptiveColor{deep, rgb(r[1])},
        .fillTop = rgb(deepFill ? r[4] : r[3]),
        .fillBottom = deepFill ? deep : rgb(r[4]),
    };
}

} // namespace corvane
