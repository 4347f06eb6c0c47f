// Every state file the state runner serves (scripts/try) reads with the application's own
// decoders, so a change of the runner's formats cannot leave them behind unnoticed.

#include "link/SnapshotDecoder.h"
#include "sessions/AgentSessions.h"
#include "sheets/FolderReply.h"
#include "store/PastSession.h"
#include "support/CaseName.h"
#include "support/state/StateFile.h"
#include "updates/ImportCandidate.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

#include <set>

using namespace corvane;

namespace {

// Names come back without the folder, and document() adds it again. A missing folder gives an
// empty list and no error.
std::vector<std::string> stateFiles()
{
    std::vector<std::string> names;
    for (const QString &name : QDir(QStringLiteral(CORVANE_STATES_DIR)).entryList({QStringLiteral("*.json")}))
        names.push_back(name.toStdString());
    return names;
}

QJsonObject document(const std::string &name)
{
    // A file that cannot be read fails the test without stopping it: the caller gets an empty
    // object and goes on as if the file had no keys.
    QString error;
    const auto read = test::StateFile::read(
        QDir(QStringLiteral(CORVANE_STATES_DIR)).filePath(QString::fromStdString(name)), &error);
    if (!read)
        ADD_FAILURE() << name << ": " << error.toStdString();
    return read.value_or(QJsonObject());
}

// The decoders take bytes, so a part of the file is written out again for them. A value that is
// neither an array nor an object becomes an empty object, not an error.
QByteArray bytes(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson() : QJsonDocument(value.toObject()).toJson();
}

// As the window reads it: compact, as the runner sends it, and a second time through the same
// decoder, as the event channel's messages after the first.
Snapshot snapshotOf(const QJsonObject &file)
{
    const QByteArray compact =
        QJsonDocument(file.value(QStringLiteral("snapshot")).toObject()).toJson(QJsonDocument::Compact);
    // Both calls must use this one decoder, since a new one would take the second message for a
    // first. The first result is dropped on purpose.
    SnapshotDecoder decoder;
    decoder.decode(compact);
    return decoder.decode(compact);
}

} // namespace

class StateFiles : public testing::TestWithParam<std::string> {};

TEST(StateFolder, HoldsTheStateFiles)
{
    // A lower bound, so files can be added freely. It catches a wrong or empty folder, which would
    // leave the tests below with no file to read.
    EXPECT_GE(stateFiles().size(), 5u);
}

TEST_P(StateFiles, EveryPartDecodesAsTheApplicationReadsIt)
{
    const QJsonObject file = document(GetParam());
    // A mistyped key must fail here: the lookups below would find nothing under the right name and
    // pass without checking that part.
    const QSet<QString> known{"snapshot", "sessions", "agent_sessions", "import", "folders", "terminals", "faults"};
    for (const QString &key : file.keys())
        EXPECT_TRUE(known.contains(key)) << "unknown key " << key.toStdString();

    Snapshot snapshot;
    ASSERT_NO_THROW(snapshot = snapshotOf(file));
    // Routines that cannot be read are counted instead of thrown, so a decode without an exception
    // is not enough.
    EXPECT_EQ(snapshot.unreadableRoutines, 0);
    if (file.contains(QStringLiteral("sessions"))) {
        // The file holds the bare list, while the decoder expects it under "sessions", the shape
        // api::pastSessions returns.
        EXPECT_NO_THROW(decodePastSessions(bytes(QJsonObject{{"sessions", file.value(QStringLiteral("sessions"))}})));
    }
    // The loop goes over the object's values, one list for each agent. A file without the key
    // gives an empty object, and nothing is checked.
    for (const QJsonValue &sessions : file.value(QStringLiteral("agent_sessions")).toObject())
        EXPECT_NO_THROW(AgentSessions::decode(bytes(sessions)));
    // Without this check an absent list would reach the decoder as an empty object.
    if (file.contains(QStringLiteral("import"))) {
        EXPECT_TRUE(ImportCandidate::decodeList(bytes(file.value(QStringLiteral("import")))));
    }
    for (const QJsonValue &folders : file.value(QStringLiteral("folders")).toObject())
        EXPECT_TRUE(decodeFolderReply(bytes(folders)));
    for (const QJsonValue &text : file.value(QStringLiteral("terminals")).toObject())
        EXPECT_TRUE(text.isString());
    for (const QJsonValue &fault : file.value(QStringLiteral("faults")).toArray()) {
        EXPECT_TRUE(fault[QStringLiteral("path")].isString());
        // A missing key reads as undefined, which is neither a bool nor a number. A fault in a
        // file therefore needs "drop" or a numeric "status"; "delay_ms" alone does not pass.
        EXPECT_TRUE(fault[QStringLiteral("drop")].isBool() || fault[QStringLiteral("status")].isDouble());
    }
}

// The folder is listed when the tests are registered, so each file is a test of its own and a
// failure carries its name.
INSTANTIATE_TEST_SUITE_P(Folder, StateFiles, testing::ValuesIn(stateFiles()),
                         [](const auto &info) { return test::caseName(info.param); });

// What the files are for: together they show the window every state an agent, a question, an
// account and a routine can be in.
TEST(StateFolder, CoversEveryStatusQuestionAccountAndCadence)
{
    std::set<Status> statuses;
    QSet<QString> tools;
    QSet<QString> accounts;
    QSet<QString> cadences;
    // The sets gather over all files, so no single file has to show everything.
    for (const std::string &name : stateFiles()) {
        const Snapshot snapshot = snapshotOf(document(name));
        for (const Agent &agent : snapshot.agents) {
            statuses.insert(agent.status);
            for (const Question &question : agent.permissions.value_or(QList<Question>()))
                tools.insert(question.toolName);
        }
        // The order decides: a sign-in under way counts as "signing in" whatever the account's
        // auth says, and signedIn() is asked only once auth is known to be there.
        for (const Account &account : snapshot.accounts)
            accounts.insert(account.loginSession     ? "signing in"
                                : !account.auth      ? "unknown"
                                : account.signedIn() ? "signed in"
                                                     : "signed out");
        for (const Routine &routine : snapshot.routines.value_or(QList<Routine>()))
            cadences.insert(routine.schedule.kind);
    }
    // The list is written by hand, so a new Status is not demanded of the files until it is added
    // here.
    for (const Status status : {Status::starting, Status::working, Status::ready, Status::error, Status::exited,
                                Status::stopped, Status::running, Status::unknown, Status::needsYou})
        EXPECT_TRUE(statuses.count(status)) << "no agent is " << label(status).toStdString();
    for (const char *tool : {"Bash", "AskUserQuestion", "ExitPlanMode", "Edit"})
        EXPECT_TRUE(tools.contains(QString::fromLatin1(tool))) << "no agent asks through " << tool;
    for (const char *state : {"signing in", "unknown", "signed in", "signed out"})
        EXPECT_TRUE(accounts.contains(QString::fromLatin1(state))) << "no account is " << state;
    for (const char *cadence : {"daily", "every", "once"})
        EXPECT_TRUE(cadences.contains(QString::fromLatin1(cadence))) << "no routine runs " << cadence;
}
