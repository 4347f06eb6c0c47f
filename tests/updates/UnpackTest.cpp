#include "TestArchive.h"
#include "updates/ArchiveUnpacker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {

namespace {

QString written(const QTemporaryDir &dir, const QByteArray &archive)
{
    const QString path = dir.filePath(QStringLiteral("a.tar.gz"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(archive);
    return path;
}

} // namespace

TEST(UnpackTest, UnpacksPlainFilesKeepingTheProgramRunnable)
{
    QTemporaryDir dir;
    const QString into = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(into);
    ASSERT_TRUE(unpackArchive(written(dir, test::releaseArchive(QStringLiteral("0.3.0"))), into));
    EXPECT_TRUE(QFileInfo(into + QStringLiteral("/corvane")).isExecutable());
    EXPECT_FALSE(QFileInfo(into + QStringLiteral("/corvane.desktop")).isExecutable());
}

TEST(UnpackTest, RefusesMembersThatReachOutside)
{
    const QList<test::ArchiveMember> hostile[] = {
        {{QStringLiteral("../escaped"), "x"}},
        {{QStringLiteral("sub/../../escaped"), "x"}},
        {{QStringLiteral("/tmp/escaped-absolute"), "x"}},
        {{QStringLiteral("link"), {}, 0777, QStringLiteral("..")}, {QStringLiteral("link/escaped"), "x"}},
        {{QStringLiteral("corvane"), "ok"}, {QStringLiteral("corvane"), {}, 0777, QStringLiteral("/bin/sh")}},
    };
    for (const auto &members : hostile) {
        QTemporaryDir dir;
        const QString into = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(into);
        EXPECT_FALSE(unpackArchive(written(dir, test::makeArchive(members)), into))
            << members.last().path.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escaped"))));
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/escaped-absolute")));

    QTemporaryDir dir;
    EXPECT_FALSE(unpackArchive(written(dir, "not an archive"), dir.path()));
}

} // namespace corvane
