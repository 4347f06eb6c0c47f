#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

namespace corvane {

// Made at configure time from awkward-key.txt, the way a release build compiles in its key.
QByteArray awkwardBytes();

// Whatever the key file holds (several lines, quotes, backslashes, the closing delimiter of a
// raw string, characters beyond ASCII) reaches the program byte for byte.
TEST(BuiltInUpdatesTest, AnyKeyFileIsCompiledInByteForByte)
{
    QFile file(QStringLiteral(CORVANE_SOURCE_DIR "/tests/updates/awkward-key.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray expected = file.readAll();
    ASSERT_TRUE(expected.contains(")pem\"") && expected.count('\n') >= 2);
    EXPECT_EQ(awkwardBytes(), expected);
}

} // namespace corvane
