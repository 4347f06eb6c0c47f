#include "StoreFixture.h"

#include "platform/Defaults.h"

#include "settings/PermissionState.h"
#include "settings/Preferences.h"
#include "settings/SettingsSection.h"

using namespace corvane;
using namespace corvane::test;

namespace {

using PreferencesTest = StoreTest;

TEST_F(PreferencesTest, ChoicesReadTheStoredOptionAndFallBackOnAbsentOrUnknownValues)
{
    struct Case {
        const ChoicePreference &preference;
        std::optional<QVariant> stored; // none: the key is absent
        QVariant expected;
    };
    const Case cases[] = {
        {Prefs::accent(), std::nullopt, QStringLiteral("blue")},
        {Prefs::accent(), QStringLiteral("teal"), QStringLiteral("teal")},
        {Prefs::accent(), QStringLiteral("Teal"), QStringLiteral("blue")},
        {Prefs::boardLayout(), QStringLiteral("tidy"), QStringLiteral("free")},
        {Prefs::boardLayout(), QStringLiteral("tabs"), QStringLiteral("tabs")},
        {Prefs::defaultFace(), QStringLiteral("terminal"), QStringLiteral("terminal")},
        {Prefs::dictationLanguage(), std::nullopt, QString()},
        {Prefs::dictationLanguage(), QString(), QString()},
        {Prefs::dictationLanguage(), QStringLiteral("fr-FR"), QString()},
        // Numbers match by value, whatever the file's text looks like.
        {Prefs::visualTextSize(), std::nullopt, 15.0},
        {Prefs::visualTextSize(), 16.5, 16.5},
        {Prefs::visualTextSize(), QStringLiteral("18"), 18.0},
        {Prefs::visualTextSize(), 17.0, 15.0},
        {Prefs::notifyMinTurn(), 300, 300.0},
        {Prefs::notifyMinTurn(), QStringLiteral("mucho"), 0.0},
    };
    for (const Case &c : cases) {
        defaults.remove(c.preference.key);
        if (c.stored)
            defaults.setString(c.preference.key, c.stored->toString());
        EXPECT_EQ(c.preference.read(defaults), c.expected)
            << c.preference.key.toStdString() << " " << c.stored.value_or(QVariant()).toString().toStdString();
    }
}

TEST_F(PreferencesTest, WritesKeepTheKindOfThePreferenceSoOtherReadersUnderstandThem)
{
    Prefs::visualTextSize().write(defaults, 16.5);
    EXPECT_EQ(defaults.number(QStringLiteral("visualTextSize"), 0), 16.5);
    // Choosing the empty language stores the empty text, not absence.
    Prefs::dictationLanguage().write(defaults, QString());
    EXPECT_TRUE(defaults.contains(QStringLiteral("dictationLanguage")));
    EXPECT_EQ(defaults.string(QStringLiteral("dictationLanguage"), QStringLiteral("x")), QString());
}

TEST_F(PreferencesTest, SwitchesFallBackOnAnythingButABoolean)
{
    EXPECT_TRUE(Prefs::focusDims.read(defaults));
    EXPECT_FALSE(Prefs::notifyInFront.read(defaults));
    defaults.setString(Prefs::notifyInFront.key, QStringLiteral("quizá"));
    EXPECT_FALSE(Prefs::notifyInFront.read(defaults));
    defaults.setBoolean(Prefs::focusDims.key, false);
    EXPECT_FALSE(Prefs::focusDims.read(defaults));
}

TEST_F(PreferencesTest, SectionsMatchTheirNamesExactlyAndFallBackToGeneral)
{
    for (const auto &[raw, expected] : std::vector<std::pair<QString, std::optional<SettingsSection>>>{
             {QStringLiteral("servers"), SettingsSection::servers},
             {QStringLiteral("look"), SettingsSection::look},
             {QStringLiteral("Servers"), std::nullopt},
             {QStringLiteral(" general"), std::nullopt},
             {QString(), std::nullopt}}) {
        EXPECT_EQ(settingsSectionFromRaw(raw), expected) << raw.toStdString();
    }
    EXPECT_EQ(storedSettingsSection(defaults), SettingsSection::general);
    defaults.setString(QStringLiteral("settingsSection"), QStringLiteral("nada"));
    EXPECT_EQ(storedSettingsSection(defaults), SettingsSection::general);

    QStringList rail;
    for (const SettingsSectionGroup &group : settingsSectionGroups()) {
        rail << group.title;
        for (const SettingsSection section : group.sections)
            rail << rawValue(section);
    }
    EXPECT_EQ(rail.join(u' '),
              QStringLiteral("Corvane general look board cards notifications Conexiones accounts browser servers "
                             "Sistema permissions energy"));
}

TEST(PermissionStateTest, PermissionsFollowTheServiceBehindThem)
{
    struct Case {
        Permission permission;
        PermissionFacts facts;
        PermissionState expected;
    };
    const Case cases[] = {
        {Permission::notifications, {.notificationServer = true}, PermissionState::granted},
        {Permission::notifications, {.audioInput = true}, PermissionState::denied},
        {Permission::microphone, {.audioInput = true}, PermissionState::granted},
        {Permission::microphone, {.notificationServer = true}, PermissionState::denied},
        {Permission::dictation, {.audioInput = true, .speech = true}, PermissionState::granted},
        {Permission::dictation, {.audioInput = true}, PermissionState::denied}, // a language it cannot hear
        {Permission::dictation, {.speech = true}, PermissionState::denied},
    };
    for (const Case &c : cases)
        EXPECT_EQ(permissionState(c.permission, c.facts), c.expected) << int(c.permission);
}

TEST(PermissionStateTest, TheFirstRunSheetIsOfferedOnlyWhenTheDesktopCanMendSomething)
{
    const PermissionFacts all{.notificationServer = true, .audioInput = true};
    const PermissionFacts noMicrophone{.notificationServer = true};
    EXPECT_FALSE(permissionSheetHelps(all, true));
    EXPECT_FALSE(permissionSheetHelps(noMicrophone, false));
    EXPECT_TRUE(permissionSheetHelps(noMicrophone, true));
    EXPECT_TRUE(permissionSheetHelps({}, true));
}

} // namespace
