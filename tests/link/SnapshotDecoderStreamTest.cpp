// A stream's decoder keeps the agents of its last message and reads again only those whose
// bytes changed; whatever it keeps, each message must read exactly as it reads alone.
#include "ModelFixtures.h"

#include <gtest/gtest.h>

#include <variant>

using namespace corvane;
using namespace corvane::test;

namespace {

QJsonObject agentNamed(const QString &id, const QString &name)
{
    return changedAgent([&](QJsonObject &a) { a["name"] = name; }, minimalAgent(id));
}

// A document with these agents and the minimal project and account.
QByteArray withAgents(const QJsonArray &agents)
{
    QJsonObject document = minimalSnapshot();
    document["agents"] = agents;
    return toJson(document);
}

const QByteArray three = withAgents({agentNamed("a1", "Uno"), agentNamed("a2", "Dos"), agentNamed("a3", "Tres")});

// The same document with `from` written as `to`.
QByteArray edited(QByteArray json, const char *from, const char *to)
{
    return json.replace(from, to);
}

// A text nested `depth` arrays deep.
QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// What a message reads as: its snapshot or the error's message.
using Reading = std::variant<Snapshot, std::string>;

Reading readWith(const std::function<Snapshot()> &read)
{
    try {
        return read();
    } catch (const DecodeError &error) {
        return std::string(error.what());
    }
}

struct Sequence {
    const char *name;
    std::vector<QByteArray> messages;
};

const Sequence sequences[] = {
    {"one agent renamed and back", {three, edited(three, "Dos", "Dios"), three}},
    {"the last byte of an agent changes", {three, edited(three, R"("Tres"})", R"("Tres","x":1})")}},
    {"an agent leaves and comes back", {three, withAgents({agentNamed("a1", "Uno"), agentNamed("a3", "Tres")}), three}},
    {"an agent comes first",
     {three,
      withAgents(
          {agentNamed("a0", "Cero"), agentNamed("a1", "Uno"), agentNamed("a2", "Dos"), agentNamed("a3", "Tres")})}},
    {"the list turns round",
     {three, withAgents({agentNamed("a3", "Tres"), agentNamed("a2", "Dos"), agentNamed("a1", "Uno")})}},
    {"another runner with the same ids",
     {three, withAgents({agentNamed("a1", "Otro"), agentNamed("a2", "Dos"), agentNamed("a3", "Tres")})}},
    {"most agents change", {three, edited(edited(three, "Uno", "Un"), "Tres", "Tre"), three}},
    {"two agents of the same bytes", {three, withAgents({agentNamed("a1", "Uno"), agentNamed("a1", "Uno")})}},
    {"only spacing changes", {three, edited(three, R"(,{"cwd")", " ,\n\t{ \"cwd\"")}},
    {"an agent splits in two", {three, edited(three, R"("Dos")", R"("Dos"},{"id":"a9","name":"Nueve")")}},
    {"an agent's bytes become no value", {three, edited(three, R"("Dos")", R"("Dos",)"), three}},
    {"the list empties", {three, withAgents({}), three}},
    {"a broken message between whole ones", {three, edited(three, R"("Dos")", R"("Dos)"), three}},
    {"an agent breaks a rule, then mends", {three, edited(three, R"("Dos")", "5"), three}},
    {"a missing comma between agents", {three, edited(three, "},{", "}{"), three}},
    {"something after the document", {three, three + " x", three + " "}},
    {"the agents are no list", {three, edited(three, R"("agents":[)", R"("agents":{"a":[)") + "}", three}},
    {"an agent is no object", {three, withAgents({agentNamed("a1", "Uno"), 5}), three}},
    {"the list comes twice", {three, edited(three, R"("agents":)", R"("agents":[],"agents":)")}},
    {"the list comes twice, the first broken", {three, edited(three, R"("agents":)", R"("agents":5,"agents":)")}},
    {"an escaped key", {three, edited(three, R"("agents")", R"("a\u0067ents")")}},
    {"a snake-case key", {three, edited(three, R"("agents")", R"("Agents_")")}},
    {"no list of agents", {three, toJson(QJsonObject{{"projects", QJsonArray()}, {"accounts", QJsonArray()}})}},
    {"a lone surrogate in a name, then none",
     {three, edited(three, R"("Dos")", R"("D\udc00s")"), edited(three, R"("Dos")", R"("D\ud83d\ude00s")")}},
    {"a broken escape in an agent", {three, edited(three, R"("Dos")", R"("D\xs")"), three}},
    {"an agent nested as deep as a document may go",
     {three, edited(three, R"("Dos")", "\"Dos\",\"deep\":" + nested(1021)),
      edited(three, R"("Dos")", "\"Dos\",\"deep\":" + nested(1022))}},
    {"not an object", {three, "[1]", "", three}},
};

class DecoderStream : public testing::TestWithParam<Sequence> {};

TEST_P(DecoderStream, EveryMessageReadsAsItDoesAlone)
{
    SnapshotDecoder stream;
    int at = 0;
    for (const QByteArray &message : GetParam().messages) {
        const Reading alone = readWith([&] { return SnapshotDecoder().decodeWhole(message); });
        const Reading inStream = readWith([&] { return stream.decode(message); });
        EXPECT_EQ(inStream, alone) << "message " << at << ": " << message.left(300).toStdString();
        ++at;
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, DecoderStream, testing::ValuesIn(sequences),
                         [](const auto &info) { return caseName(info.param.name); });

// An agent whose bytes did not change is not read again: its texts are the very ones of the
// last message, which is what makes comparing it with the last message cheap.
TEST(DecoderStreamSharing, AnAgentWhoseBytesDidNotChangeKeepsItsTexts)
{
    SnapshotDecoder stream;
    const Snapshot first = stream.decode(three);
    const Snapshot second = stream.decode(edited(three, "Dos", "Dios"));
    ASSERT_EQ(second.agents.size(), 3);
    EXPECT_EQ(second.agents[1].name, "Dios");
    for (const int kept : {0, 2}) {
        EXPECT_EQ(second.agents[kept].name.constData(), first.agents[kept].name.constData()) << kept;
        EXPECT_EQ(second.agents[kept].cwd.constData(), first.agents[kept].cwd.constData()) << kept;
    }
    // Moved, unchanged agents are still the ones of the last message once the list shows that it moved.
    const Snapshot third = stream.decode(withAgents(
        {agentNamed("a3", "Tres"), agentNamed("a0", "Cero"), agentNamed("a1", "Uno"), agentNamed("a2", "Dios")}));
    EXPECT_EQ(third.agents[2].name.constData(), second.agents[0].name.constData());
    EXPECT_EQ(third.agents[3].name.constData(), second.agents[1].name.constData());
}

// An agent added after the last one changes bytes that no one agent of the last message holds.
// The stream still keeps that message: the one after it reads again only what it changed.
TEST(DecoderStreamSharing, AfterAnAgentIsAddedTheNextMessageReadsOnlyWhatChanged)
{
    SnapshotDecoder stream;
    stream.decode(three);
    const QByteArray four = withAgents(
        {agentNamed("a1", "Uno"), agentNamed("a2", "Dos"), agentNamed("a3", "Tres"), agentNamed("a4", "Cuatro")});
    const Snapshot added = stream.decode(four);
    const Snapshot renamed = stream.decode(edited(four, "Cuatro", "Cinco"));
    ASSERT_EQ(renamed.agents.size(), 4);
    EXPECT_EQ(renamed.agents[3].name, "Cinco");
    for (const int kept : {0, 1, 2})
        EXPECT_EQ(renamed.agents[kept].name.constData(), added.agents[kept].name.constData()) << kept;
}

} // namespace
