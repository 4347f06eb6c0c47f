#include "updates/Installation.h"

#include "ui/TrayMark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {

namespace {

void write(const QString &path, const QByteArray &text, bool program = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    if (program)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QByteArray read(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

TEST(InstallationTest, KnowsWhichProgramsItCanReplace)
{
    QTemporaryDir root;
    const Installation installation(root.path());
    const QString program = installation.versionFolder(u"1.0"_qs) + u"/corvane"_qs;
    write(program, "#!/bin/sh\n", true);
    EXPECT_FALSE(installation.switchTo(u"2.0"_qs)); // not unpacked
    ASSERT_TRUE(installation.switchTo(u"1.0"_qs));
    EXPECT_TRUE(installation.canUpdate(installation.currentProgram()));
    EXPECT_TRUE(installation.canUpdate(program));
    EXPECT_FALSE(installation.canUpdate(u"/usr/bin/corvane"_qs));
    EXPECT_FALSE(installation.canUpdate(root.filePath(u"build/bin/corvane"_qs)));
    // A folder beside the versions whose name merely starts alike holds no installed copy.
    const QString beside = root.filePath(u"versions-old/1.0/corvane"_qs);
    write(beside, "#!/bin/sh\n", true);
    EXPECT_FALSE(installation.canUpdate(beside));
}

TEST(InstallationTest, InstallsAndReinstallsAVersion)
{
    QTemporaryDir root;
    const Installation installation(root.filePath(u"share"_qs));
    const QString build = root.filePath(u"build"_qs);
    const QString applications = root.filePath(u"applications"_qs);
    const QString installed = installation.versionFolder(u"1.0"_qs) + u"/corvane"_qs;
    write(build + u"/corvane"_qs, "#!/bin/sh\necho uno\n", true);
    write(build + u"/corvane.desktop"_qs, "[Desktop Entry]\nExec=corvane\nIcon=corvane\n");

    ASSERT_TRUE(installation.install(build, u"1.0"_qs, applications));
    EXPECT_EQ(QFileInfo(installation.currentFolder()).canonicalFilePath(),
              QFileInfo(installation.versionFolder(u"1.0"_qs)).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(installed).isExecutable());
    const QByteArray entry = read(applications + u"/corvane.desktop"_qs);
    // The entry starts the launcher, which runs the current version, and shows the proven one's icon.
    EXPECT_TRUE(entry.contains("Exec=" + desktopExecArgument(installation.launcherProgram()))) << entry.constData();
    EXPECT_TRUE(entry.contains("Icon=" + QFile::encodeName(installation.provenFolder() + u"/corvane.svg"_qs)))
        << entry.constData();
    // The tray's marks go where panels look their names up, in the icon theme beside the entry.
    for (const bool awake : {false, true}) {
        const QString icon = root.filePath(u"icons/hicolor/symbolic/apps/"_qs) + TrayMark::iconName(awake) + u".svg"_qs;
        EXPECT_EQ(read(icon), TrayMark::symbolicSvg(awake)) << icon.toStdString();
    }

    // The same version again replaces the files its folder holds.
    write(build + u"/corvane"_qs, "#!/bin/sh\necho dos\n", true);
    ASSERT_TRUE(installation.install(build, u"1.0"_qs, applications));
    EXPECT_EQ(read(installed), "#!/bin/sh\necho dos\n");

    // Run from the installed copy itself, the install keeps that copy whole.
    ASSERT_TRUE(installation.install(installation.currentFolder(), u"1.0"_qs, applications));
    EXPECT_EQ(read(installed), "#!/bin/sh\necho dos\n");
    EXPECT_TRUE(QFileInfo(installed).isExecutable());
}

} // namespace corvane
