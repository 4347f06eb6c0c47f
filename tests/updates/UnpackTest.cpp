/*
 * Checks unpackArchive against archives made in memory and written to a temporary folder. One test
 * covers an ordinary release, one the permission bits that come out, and one the archives that
 * must be refused without leaving a trace outside the target folder. Targets are a subfolder
 * "out", so an escape by one level lands in the temporary folder, where the test can look for it.
 */
#include "TestArchive.h"
#include "updates/ArchiveUnpacker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace corvane {

namespace {

QString written(const QTemporaryDir &dir, const QByteArray &archive)
{
    const QString path = dir.filePath(QStringLiteral("a.tar.gz"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(archive);
    // The file closes as it goes out of scope, so the archive is fully on disk before the caller
    // unpacks it.
    return path;
}

} // namespace

TEST(UnpackTest, UnpacksPlainFilesKeepingTheProgramRunnable)
{
    QTemporaryDir dir;
    const QString into = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(into);
    ASSERT_EQ(unpackArchive(written(dir, test::releaseArchive(QStringLiteral("0.3.0"))), into), Unpacked::whole);
    EXPECT_TRUE(QFileInfo(into + QStringLiteral("/corvane")).isExecutable());
    EXPECT_FALSE(QFileInfo(into + QStringLiteral("/corvane.desktop")).isExecutable());
}

TEST(UnpackTest, NothingUnpackedIsSetIdOrWritableByOthers)
{
    QTemporaryDir dir;
    const QString into = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(into);
    // Each member is paired with the mode expected on disk. Set-id bits and write access for group
    // and others go, the rest stays: 04777 and 02775 become 0755, 0666 becomes 0644.
    const std::pair<test::ArchiveMember, int> members[] = {
        {{QStringLiteral("corvane"), "#!/bin/sh\n", 04777}, 0755},
        {{QStringLiteral("corvane-runner"), "#!/bin/sh\n", 02775}, 0755},
        {{QStringLiteral("corvane.desktop"), "[Desktop Entry]\n", 0666}, 0644},
    };
    QList<test::ArchiveMember> archive;
    for (const auto &[member, mode] : members)
        archive << member;
    ASSERT_EQ(unpackArchive(written(dir, test::makeArchive(archive)), into), Unpacked::whole);
    for (const auto &[member, mode] : members) {
        struct stat unpacked {};
        ASSERT_EQ(::stat(QFile::encodeName(into + u'/' + member.path).constData(), &unpacked), 0);
        // The mask 07777 keeps the set-id and sticky bits in the comparison, which 0777 would
        // hide.
        EXPECT_EQ(unpacked.st_mode & 07777, mode) << member.path.toStdString();
    }
}

TEST(UnpackTest, RefusesMembersThatReachOutside)
{
    // A hard link names its target as it stands, so it can reach any file of the user's.
    QTemporaryDir outside;
    const QString secret = outside.filePath(QStringLiteral("secret"));
    QFile(secret).open(QIODevice::WriteOnly);
    // In order: two relative paths that climb out, an absolute path, a file written through a
    // symbolic link to the parent, a file replaced by a symbolic link, and a hard link with data.
    // The second path enters "sub" and climbs two levels, so it ends beside "out" just like the
    // first.
    const QList<test::ArchiveMember> hostile[] = {
        {{QStringLiteral("../escaped"), "x"}},
        {{QStringLiteral("sub/../../escaped"), "x"}},
        {{QStringLiteral("/tmp/escaped-absolute"), "x"}},
        {{QStringLiteral("link"), {}, 0777, QStringLiteral("..")}, {QStringLiteral("link/escaped"), "x"}},
        {{QStringLiteral("corvane"), "ok"}, {QStringLiteral("corvane"), {}, 0777, QStringLiteral("/bin/sh")}},
        {{QStringLiteral("corvane"), "#!/bin/sh\n", 0755, {}, secret}},
    };
    for (const auto &members : hostile) {
        // A fresh folder for each case, so nothing left by one can decide the next.
        QTemporaryDir dir;
        const QString into = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(into);
        EXPECT_EQ(unpackArchive(written(dir, test::makeArchive(members)), into), Unpacked::refused)
            << members.last().path.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escaped"))));
        struct stat target {};
        ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &target), 0);
        // A hard link made to the file would raise its link count to 2, even if the unpacker
        // refused the archive afterwards.
        EXPECT_EQ(target.st_nlink, 1u) << "linked to from the unpacked folder";
    }
    // This path is shared by the whole system, so a file already there also fails the check.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/escaped-absolute")));

    QTemporaryDir dir;
    // Input that isn't an archive at all must give the same result as a hostile one.
    EXPECT_EQ(unpackArchive(written(dir, "not an archive"), dir.path()), Unpacked::refused);
}

} // namespace corvane
