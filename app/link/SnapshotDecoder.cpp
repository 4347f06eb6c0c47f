/*
 * Turns a JSON state document into a Snapshot, reusing the agents already decoded from the last
 * document. The schemas and codecs map wire names to struct members, and the functions after them
 * work on byte offsets. A decode tries a one-agent patch, then a pass that reads only agents with
 * new bytes, then a plain read of the whole document. The first two share the Kept state: a new
 * message is built up in its `next` and becomes `last` by a swap at the very end, so an attempt
 * that gives up or throws leaves `last` intact.
 */
#include "link/SnapshotDecoder.h"

#include "link/Json.h"
#include "link/KeptMessage.h"
#include "link/KindCodec.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace corvane {

namespace json {

namespace {

// The returned view points into the parser's own string storage, so it must be used or copied
// before that parser reads another document.
std::string_view textOf(Value value, const Path &path)
{
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS)
        failType(path, "text", value);
    return text;
}

// Asked questions come straight from a tool's input: every field falls back instead of failing.
std::optional<QString> optionalText(Value value)
{
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS)
        return std::nullopt;
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Options come as [{"label": …}, …] or as plain strings; anything else gives no options.
QList<QString> askedOptions(Value value)
{
    // Two passes, one per accepted form. ["A","B"] fails the object pass at its first element and
    // is read by the text pass; [{"label":"A"},"B"] fails both and gives no options.
    simdjson::dom::array array;
    if (value.get_array().get(array) != simdjson::SUCCESS)
        return {};
    QList<QString> labels;
    NameBuffer buffer;
    for (const Value element : array) {
        simdjson::dom::object object;
        if (element.get_object().get(object) != simdjson::SUCCESS) {
            labels.clear();
            break;
        }
        std::optional<QString> label;
        // The loop runs on after a match, so the last of repeated labels counts, and a last one
        // that is not text leaves the option without a label.
        for (const auto member : object) {
            if (fieldName(member.key, buffer) == "label")
                label = optionalText(member.value);
        }
        if (!label) {
            labels.clear();
            break;
        }
        labels << *label;
    }
    // A broken pass cleared its labels, so the sizes match only when every element gave one. An
    // empty array matches at 0 and returns an empty list here.
    if (labels.size() == qsizetype(array.size()))
        return labels;

    QList<QString> strings;
    for (const Value element : array) {
        auto text = optionalText(element);
        if (!text)
            return {};
        strings << *text;
    }
    return strings;
}

} // namespace

// Any text is accepted, since unlisted names map to Status::unknown; only a value that is not text
// is reported as a type failure.
template <>
struct Codec<Status> {
    static void read(Value value, const Path &path, Status &out) { out = statusFromWire(textOf(value, path)); }
};

// Kinds are a closed list matched exactly, case included. Unlike a status, an unlisted kind has no
// fallback value and is reported as a failure at its path.
void Codec<Agent::Kind>::read(Value value, const Path &path, Agent::Kind &out)
{
    const std::string_view text = textOf(value, path);
    if (text == "claude")
        out = Agent::Kind::claude;
    else if (text == "shell")
        out = Agent::Kind::shell;
    else if (text == "codex")
        out = Agent::Kind::codex;
    else if (text == "cli")
        out = Agent::Kind::cli;
    else
        fail(path, "unknown agent kind \"" + std::string(text) + '"');
}

template <>
struct Codec<Account::Provider> {
    static void read(Value value, const Path &path, Account::Provider &out)
    {
        const std::string_view text = textOf(value, path);
        if (text == "claude")
            out = Account::Provider::claude;
        else if (text == "codex")
            out = Account::Provider::codex;
        else
            fail(path, "unknown provider \"" + std::string(text) + '"');
    }
};

// Written by hand rather than as a schema because the options have two wire forms and a field of
// the wrong type falls back to its default. Only a value that is not an object is a failure.
template <>
struct Codec<Question::Asked> {
    static void read(Value value, const Path &path, Question::Asked &out)
    {
        simdjson::dom::object object;
        if (value.get_object().get(object) != simdjson::SUCCESS)
            failType(path, "an object", value);
        // Clears what the caller's object held, so fields absent from the JSON end up with their
        // defaults.
        out = {};
        NameBuffer buffer;
        for (const auto member : object) {
            const std::string_view name = fieldName(member.key, buffer);
            if (name == "question") {
                out.question = optionalText(member.value).value_or(QString());
            } else if (name == "options") {
                out.options = askedOptions(member.value);
            } else if (name == "multiSelect") {
                bool flag = false;
                // Only a JSON true sets the flag: the text "true", a number or null all give
                // false.
                out.multiSelect = member.value.get_bool().get(flag) == simdjson::SUCCESS && flag;
            }
        }
    }
};

// Two wire names differ from their members here: "questions" fills `asked`, whose elements go
// through the codec above, and "plan" fills `planText`.
template <>
struct Schema<Question::Input> {
    static constexpr std::tuple fields{
        field("command", &Question::Input::command),
        field("filePath", &Question::Input::filePath),
        field("url", &Question::Input::url),
        field("description", &Question::Input::description),
        field("query", &Question::Input::query),
        field("text", &Question::Input::text),
        field("notebookPath", &Question::Input::notebookPath),
        field("path", &Question::Input::path),
        field("oldString", &Question::Input::oldString),
        field("newString", &Question::Input::newString),
        field("content", &Question::Input::content),
        field("questions", &Question::Input::asked),
        field("plan", &Question::Input::planText),
    };
};

// A schema pairs a wire name with a member pointer. Its specialization must be declared before the
// code that decodes the type, here decodeWhole and readAgent, because C++ does not allow one after
// the general template has been instantiated for it.
template <>
struct Schema<Question> {
    static constexpr std::tuple fields{
        field("id", &Question::id),
        field("toolName", &Question::toolName),
        field("toolInput", &Question::toolInput),
    };
};

template <>
struct Schema<PullRequest> {
    static constexpr std::tuple fields{
        field("number", &PullRequest::number), field("title", &PullRequest::title),
        field("url", &PullRequest::url),       field("state", &PullRequest::state),
        field("review", &PullRequest::review), field("checks", &PullRequest::checks),
    };
};

template <>
struct Schema<RepoStatus> {
    static constexpr std::tuple fields{
        field("branch", &RepoStatus::branch),
        field("upstream", &RepoStatus::upstream),
        field("ahead", &RepoStatus::ahead),
        field("behind", &RepoStatus::behind),
        field("changes", &RepoStatus::changes),
        field("remote", &RepoStatus::remote),
        field("github", &RepoStatus::github),
        field("compareUrl", &RepoStatus::compareUrl),
        field("pullRequest", &RepoStatus::pullRequest),
    };
};

template <>
struct Schema<Folder> {
    static constexpr std::tuple fields{
        field("name", &Folder::name),
        field("repo", &Folder::repo),
    };
};

template <>
struct Schema<Project> {
    static constexpr std::tuple fields{
        field("id", &Project::id),           field("name", &Project::name),   field("path", &Project::path),
        field("isGit", &Project::isGit),     field("repo", &Project::repo),   field("folders", &Project::folders),
        field("browser", &Project::browser), field("color", &Project::color), field("icon", &Project::icon),
        field("logo", &Project::logo),       field("image", &Project::image),
    };
};

template <>
struct Schema<LimitWindow> {
    static constexpr std::tuple fields{
        field("usedPct", &LimitWindow::usedPct),
        field("resetsAt", &LimitWindow::resetsAt),
    };
};

template <>
struct Schema<ScopedLimit> {
    static constexpr std::tuple fields{
        field("name", &ScopedLimit::name),
        field("usedPct", &ScopedLimit::usedPct),
        field("resetsAt", &ScopedLimit::resetsAt),
    };
};

template <>
struct Schema<Account::Auth> {
    static constexpr std::tuple fields{
        field("loggedIn", &Account::Auth::loggedIn),
        field("email", &Account::Auth::email),
        field("plan", &Account::Auth::plan),
    };
};

template <>
struct Schema<Account::Limits> {
    static constexpr std::tuple fields{
        field("fiveHour", &Account::Limits::fiveHour),   field("sevenDay", &Account::Limits::sevenDay),
        field("monthly", &Account::Limits::monthly),     field("scoped", &Account::Limits::scoped),
        field("updatedAt", &Account::Limits::updatedAt),
    };
};

template <>
struct Schema<Account::Tokens> {
    static constexpr std::tuple fields{
        field("h5", &Account::Tokens::h5),
        field("d1", &Account::Tokens::d1),
        field("d7", &Account::Tokens::d7),
        field("d30", &Account::Tokens::d30),
    };
};

template <>
struct Schema<Account> {
    static constexpr std::tuple fields{
        field("id", &Account::id),         field("label", &Account::label),
        field("color", &Account::color),   field("loginSession", &Account::loginSession),
        field("auth", &Account::auth),     field("limits", &Account::limits),
        field("tokens", &Account::tokens), field("provider", &Account::provider),
    };
};

template <>
struct Schema<CliInfo> {
    static constexpr std::tuple fields{
        field("id", &CliInfo::id),         field("name", &CliInfo::name),       field("path", &CliInfo::path),
        field("resume", &CliInfo::resume), field("install", &CliInfo::install), field("docs", &CliInfo::docs),
    };
};

template <>
struct Schema<ClaudeModel> {
    static constexpr std::tuple fields{
        field("id", &ClaudeModel::id),
        field("model", &ClaudeModel::model),
        field("displayName", &ClaudeModel::displayName),
        field("description", &ClaudeModel::description),
        field("efforts", &ClaudeModel::efforts),
    };
};

template <>
struct Schema<CodexModel> {
    static constexpr std::tuple fields{
        field("id", &CodexModel::id),
        field("displayName", &CodexModel::displayName),
        field("description", &CodexModel::description),
        field("isDefault", &CodexModel::isDefault),
        field("defaultReasoningEffort", &CodexModel::defaultReasoningEffort),
        field("efforts", &CodexModel::efforts),
    };
};

template <>
struct Schema<Agent::CliRun> {
    static constexpr std::tuple fields{
        field("id", &Agent::CliRun::id),
        field("command", &Agent::CliRun::command),
        field("ran", &Agent::CliRun::ran),
    };
};

template <>
struct Schema<Agent::Worktree> {
    static constexpr std::tuple fields{
        field("path", &Agent::Worktree::path),
        field("branch", &Agent::Worktree::branch),
    };
};

template <>
struct Schema<Agent::Step> {
    static constexpr std::tuple fields{
        field("kind", &Agent::Step::kind),
        field("subject", &Agent::Step::subject),
    };
};

// Serves both the read of a whole document and readAgent, so an agent decoded alone follows the
// same field rules as one decoded in its list.
template <>
struct Schema<Agent> {
    static constexpr std::tuple fields{
        field("id", &Agent::id),
        field("name", &Agent::name),
        field("archived", &Agent::archived),
        field("kind", &Agent::kind),
        field("cli", &Agent::cli),
        field("projectId", &Agent::projectId),
        field("accountId", &Agent::accountId),
        field("cwd", &Agent::cwd),
        field("worktree", &Agent::worktree),
        field("folder", &Agent::folder),
        field("pullRequest", &Agent::pullRequest),
        field("model", &Agent::model),
        field("status", &Agent::status),
        field("detail", &Agent::detail),
        field("lastMessage", &Agent::lastMessage),
        field("contextPct", &Agent::contextPct),
        field("x", &Agent::x),
        field("y", &Agent::y),
        field("w", &Agent::w),
        field("h", &Agent::h),
        field("modelLabel", &Agent::modelLabel),
        field("effort", &Agent::effort),
        field("effortLabel", &Agent::effortLabel),
        field("permissionMode", &Agent::permissionMode),
        field("artifactUrl", &Agent::artifactUrl),
        field("permissions", &Agent::permissions),
        field("color", &Agent::color),
        field("parentId", &Agent::parentId),
        field("contacts", &Agent::contacts),
        field("role", &Agent::role),
        field("instructions", &Agent::instructions),
        field("pendingAccount", &Agent::pendingAccount),
        field("atLimit", &Agent::atLimit),
        field("limitUntil", &Agent::limitUntil),
        field("step", &Agent::step),
        field("contextTokens", &Agent::contextTokens),
        field("contextWindow", &Agent::contextWindow),
        field("contextBase", &Agent::contextBase),
        field("nameSource", &Agent::nameSource),
        field("sessionId", &Agent::sessionId),
    };
};

template <>
struct Schema<Routine::Schedule> {
    static constexpr std::tuple fields{
        field("kind", &Routine::Schedule::kind), field("time", &Routine::Schedule::time),
        field("days", &Routine::Schedule::days), field("minutes", &Routine::Schedule::minutes),
        field("at", &Routine::Schedule::at),
    };
};

template <>
struct Schema<Routine> {
    static constexpr std::tuple fields{
        field("id", &Routine::id),
        field("name", &Routine::name),
        field("projectId", &Routine::projectId),
        field("folder", &Routine::folder),
        field("agentKind", &Routine::agentKind),
        field("accountId", &Routine::accountId),
        field("prompt", &Routine::prompt),
        field("model", &Routine::model),
        field("effort", &Routine::effort),
        field("permissionMode", &Routine::permissionMode),
        field("schedule", &Routine::schedule),
        field("into", &Routine::into),
        field("agentId", &Routine::agentId),
        field("enabled", &Routine::enabled),
        field("lastRun", &Routine::lastRun),
        field("nextRun", &Routine::nextRun),
        field("lastError", &Routine::lastError),
    };
};

template <>
struct Schema<BrowserConfig> {
    static constexpr std::tuple fields{
        field("enabled", &BrowserConfig::enabled),
        field("visible", &BrowserConfig::visible),
        field("search", &BrowserConfig::search),
        field("customSearch", &BrowserConfig::customSearch),
    };
};

namespace {

// The snapshot as it comes: a routine that does not decode is left out rather than failing the
// whole state, which would make the client reopen the channel to the same state forever.
struct SnapshotDocument : Snapshot {
    // Unset when the document has no routines field, which fromDocument keeps distinct from a list
    // that is present but empty.
    std::optional<QList<Lenient<Routine>>> wireRoutines;
};

} // namespace

// Pointers to members of Snapshot also work on the derived type, so these fields land directly in
// the base part. Only "routines" goes to the derived member, to be filtered by fromDocument.
template <>
struct Schema<SnapshotDocument> {
    static constexpr std::tuple fields{
        field("projects", &Snapshot::projects),
        field("accounts", &Snapshot::accounts),
        field("agents", &Snapshot::agents),
        field("claudeVersion", &Snapshot::claudeVersion),
        field("runnerVersion", &Snapshot::runnerVersion),
        field("codexVersion", &Snapshot::codexVersion),
        field("codexModels", &Snapshot::codexModels),
        field("claudeModels", &Snapshot::claudeModels),
        field("routines", &SnapshotDocument::wireRoutines),
        field("browserSettings", &Snapshot::browserSettings),
        field("browserAvailable", &Snapshot::browserAvailable),
        field("autoSwitch", &Snapshot::autoSwitch),
        field("stopAtLimit", &Snapshot::stopAtLimit),
        field("clis", &Snapshot::clis),
    };
};

} // namespace json

namespace {

// Finds the separators of the list of agents in `json` (padded to `capacity`) without reading
// the agents, or nothing when the document is not an object with one list of agent objects,
// or the list is empty: such a document is read whole.
std::optional<std::vector<qsizetype>> locateAgents(simdjson::ondemand::parser &parser, const char *json,
                                                   std::size_t size, std::size_t capacity)
{
    static const json::FieldIndex agentsKey(std::array<std::string_view, 1>{"agents"});
    simdjson::ondemand::document document;
    simdjson::ondemand::object root;
    // The on-demand parser checks little of what it skips. Errors outside the list come to light
    // when decodeWhole reads the rest, and errors inside an agent when that agent is parsed.
    if (parser.iterate(json, size, capacity).get(document) || document.get_object().get(root))
        return std::nullopt;
    // Offsets of the opening bracket, the commas and the closing bracket, so n agents give n + 1
    // entries. In {"agents":[{"id":1},{"id":2}]} they are 10, 19 and 28, and agent i lies between
    // entry i and entry i + 1.
    std::optional<std::vector<qsizetype>> separators;
    for (auto result : root) {
        simdjson::ondemand::field member;
        std::string_view key;
        if (std::move(result).get(member) || member.unescaped_key().get(key))
            return std::nullopt;
        if (agentsKey.find(key) != 0)
            continue;
        if (separators)
            return std::nullopt; // the last of repeated lists counts
        simdjson::ondemand::value value = member.value();
        // Taken before get_array, which moves the parser past the bracket whose position is
        // needed.
        const std::string_view opening = value.raw_json_token();
        simdjson::ondemand::array list;
        if (value.get_array().get(list))
            return std::nullopt;
        // Builds a vector of one element holding the offset of the opening bracket, not a vector
        // of that length.
        separators.emplace(1, qsizetype(opening.data() - json));
        for (auto element : list) {
            simdjson::ondemand::object agent;
            std::string_view bytes;
            if (element.get_object().get(agent) || agent.raw_json().get(bytes))
                return std::nullopt;
            // An object's raw text runs up to the next token: the comma or bracket after it.
            separators->push_back(qsizetype(bytes.data() + bytes.size() - json));
        }
        if (separators->size() == 1)
            return std::nullopt; // an empty list has nothing to keep
        // decodeAgents cuts the document right after the last separator, so that one has to be the
        // closing bracket.
        if (json[separators->back()] != ']')
            return std::nullopt;
    }
    return separators;
}

Snapshot fromDocument(json::SnapshotDocument document)
{
    // The cast moves out the base part only, so wireRoutines is still whole for the loop below.
    Snapshot snapshot = std::move(static_cast<Snapshot &>(document));
    if (document.wireRoutines) {
        // Set even if no routine turns out readable. With three on the wire and the second
        // unreadable, two are kept in their order and unreadableRoutines goes up by one.
        snapshot.routines = QList<Routine>();
        QList<Routine> &kept = *snapshot.routines;
        for (Lenient<Routine> &routine : *document.wireRoutines) {
            if (routine.value)
                kept << std::move(*routine.value);
            else
                ++snapshot.unreadableRoutines;
        }
    }
    return snapshot;
}

// Whole blocks are compared with memcmp, which runs many times faster than a loop over bytes.
constexpr qsizetype compareBlock = 4096;

// How many bytes `a` and `b` share at their start.
qsizetype sharedHead(QByteArrayView a, QByteArrayView b)
{
    const qsizetype most = std::min(a.size(), b.size());
    qsizetype at = 0;
    // Stops at the first block that differs or does not fit. For two texts of 10000 bytes that
    // first differ at 5000, one block matches, and the byte loop goes from 4096 to 5000.
    while (at + compareBlock <= most && std::memcmp(a.data() + at, b.data() + at, compareBlock) == 0)
        at += compareBlock;
    // Runs for less than one block: either the difference lies in the next block or fewer bytes
    // than that remain.
    while (at < most && a[at] == b[at])
        ++at;
    return at;
}

// How many bytes `a` and `b` share at their end, within their last `limit`.
qsizetype sharedTail(QByteArrayView a, QByteArrayView b, qsizetype limit)
{
    // The limit keeps the tail from counting bytes that the shared head already covers.
    const qsizetype most = std::min({a.size(), b.size(), limit});
    const char *endA = a.data() + a.size();
    const char *endB = b.data() + b.size();
    qsizetype at = 0;
    while (at + compareBlock <= most
           && std::memcmp(endA - at - compareBlock, endB - at - compareBlock, compareBlock) == 0)
        at += compareBlock;
    // `at` bytes already match, so the next one to compare stands at end - at - 1.
    while (at < most && endA[-at - 1] == endB[-at - 1])
        ++at;
    return at;
}

} // namespace

// What outlives a single decode: the parsers' buffers and the two messages. The parser used by
// decodeWhole is a separate one, so reading agents alone does not disturb it.
struct SnapshotDecoder::Kept {
    Kept()
    {
        // An agent read alone sits two levels higher than in its document: it may nest as
        // deep as it could there, and no deeper.
        if (agentParser.allocate(simdjson::SIMDJSON_PADDING, simdjson::DEFAULT_MAX_DEPTH - 2))
            throw std::bad_alloc();
    }

    // One agent written as `bytes`, standing at `index` of the list.
    std::shared_ptr<const Agent> readAgent(qsizetype index, QByteArrayView bytes)
    {
        // The path is built as it would be in the full document, so a failure names the agent by
        // its place in "agents" although only its own bytes are parsed.
        json::TextCache texts;
        const json::Path root(texts);
        const json::Path list(root, std::string_view("agents"));
        auto agent = std::make_shared<Agent>();
        // Parsing reuses agentParser's buffers, so whatever the previous call left in them is
        // overwritten. Bytes that are not one JSON value make this throw, which decodeOneAgent
        // relies on.
        json::Codec<Agent>::read(json::parse(agentParser, bytes), json::Path(list, index), *agent);
        return agent;
    }

    // Used by locateAgents to find offsets only; it decodes no agent.
    simdjson::ondemand::parser spans;
    simdjson::dom::parser agentParser;
    // The last message read successfully by decodeOneAgent or decodeAgents. Its separators are
    // empty until there is one, and decodeWhole alone does not change it.
    KeptMessage last;
    // The message being read. After a swap it holds the older message, whose buffers the next read
    // can reuse.
    KeptMessage next;
    // The document with its list of agents emptied, kept as a member to reuse its buffer.
    QByteArray rest;
};

SnapshotDecoder::SnapshotDecoder()
    : m_parser(std::make_unique<simdjson::dom::parser>()), m_kept(std::make_unique<Kept>())
{
}

// Defined here because destroying the two unique_ptrs needs the complete types, and the header
// only declares them.
SnapshotDecoder::~SnapshotDecoder() = default;

Snapshot SnapshotDecoder::decode(QByteArrayView json)
{
    try {
        // Until a first message is kept there is nothing to compare with.
        if (!m_kept->last.separators.empty())
            if (std::optional<Snapshot> snapshot = decodeOneAgent(json))
                return std::move(*snapshot);
    } catch (const DecodeError &) {
        // The changed bytes are no one agent: an agent added beside the one they start in, say.
        // The agents are told apart below, which also keeps this message for the next one:
        // left out, every later message would be compared with the older one, and read whole.
    }
    try {
        if (std::optional<Snapshot> snapshot = decodeAgents(json))
            return std::move(*snapshot);
    } catch (const DecodeError &) {
        // Read whole, the document names the first field that breaks the rules.
    }
    return decodeWhole(json);
}

// Touches only m_parser, so decodeAgents can call it midway through building `next`.
Snapshot SnapshotDecoder::decodeWhole(QByteArrayView json)
{
    return fromDocument(json::decode<json::SnapshotDocument>(*m_parser, json));
}

// The parser may read past the end of the text, so the copy has spare bytes after it and the true
// length is stored apart. Only the bytes and size are renewed: callers must replace the
// separators, agents and snapshot before they swap. `json` must not view `next.bytes`, which the
// resize may move.
void SnapshotDecoder::keep(QByteArrayView json)
{
    KeptMessage &next = m_kept->next;
    next.size = json.size();
    next.bytes.resize(json.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    std::copy(json.begin(), json.end(), next.bytes.begin());
}

std::optional<Snapshot> SnapshotDecoder::decodeOneAgent(QByteArrayView json)
{
    // The message is the last one but for the bytes between a shared head and a shared tail;
    // when those lie within one agent, the rest of the document reads as before as long as
    // the new bytes are one JSON value, and only that agent is read.
    Kept &kept = *m_kept;
    const KeptMessage &last = kept.last;
    const QByteArrayView before = last.text();
    const qsizetype head = sharedHead(before, json);
    // The same bytes give the same snapshot, and `last` already describes this message.
    if (head == before.size() && head == json.size())
        return last.snapshot;
    // The limit matters for repeated bytes. From "aa" to "aaa" the head is 2, leaving 2 - 2 = 0
    // for the tail; without it the tail would be 2 and the change would end before it starts.
    const qsizetype tail = sharedTail(before, json, std::min(before.size(), json.size()) - head);
    const qsizetype changedEnd = before.size() - tail;
    // The first separator in the shared tail. Take the document with separators 10, 19 and 28 and
    // change the second id from 2 to 35: the head is 26, the tail 3 and the size was 30, so the
    // change ends at 27 and this finds 28.
    const auto after = std::ranges::lower_bound(last.separators, changedEnd);
    // In order: the change ends before the list, it reaches past the list, or the separator before
    // it is not in the shared head. Otherwise both neighbours are unchanged and the change lies
    // between them.
    if (after == last.separators.begin() || after == last.separators.end() || *(after - 1) >= head)
        return std::nullopt;
    const auto index = std::size_t(after - last.separators.begin() - 1);
    if (index >= last.agents.size())
        return std::nullopt;
    // Negative when the message got shorter. Separators in the shared tail move by this much,
    // those in the shared head stay.
    const qsizetype moved = json.size() - before.size();
    const qsizetype start = last.separators[index] + 1;
    // In the example, index is 1, start is 20 and the length is 28 + 1 - 20 = 9, which is
    // {"id":35}. An agent inserted beside this one would put two values in the slice, and the
    // parse would throw.
    std::shared_ptr<const Agent> agent = kept.readAgent(qsizetype(index), json.sliced(start, *after + moved - start));

    keep(json);
    KeptMessage &next = kept.next;
    next.separators = last.separators;
    // Starts at the separator that closes the changed agent: 10, 19, 28 becomes 10, 19, 29.
    for (auto it = next.separators.begin() + qsizetype(index) + 1; it != next.separators.end(); ++it)
        *it += moved;
    // Copies the pointers, so the unchanged agents are shared with the last message; only the
    // changed entry is replaced.
    next.agents = last.agents;
    next.agents[index] = agent;
    next.snapshot = last.snapshot;
    // The snapshot lists its agents in document order, so the same index serves both lists.
    next.snapshot.agents[qsizetype(index)] = *agent;
    std::swap(kept.last, kept.next);
    return kept.last.snapshot;
}

std::optional<Snapshot> SnapshotDecoder::decodeAgents(QByteArrayView json)
{
    Kept &kept = *m_kept;
    // Must come first: the offsets found below refer to this padded copy, not to the caller's
    // bytes.
    keep(json);
    KeptMessage &next = kept.next;
    std::optional<std::vector<qsizetype>> separators = locateAgents(
        kept.spans, next.bytes.constData(), std::size_t(next.size), std::size_t(next.bytes.size()));
    if (!separators)
        return std::nullopt;
    next.separators = std::move(*separators);

    // At least 1, because locateAgents refuses an empty list.
    const std::size_t count = next.separators.size() - 1;
    next.agents.assign(count, nullptr);
    KeptAgentFinder finder(kept.last);
    std::size_t unknown = 0;
    for (std::size_t index = 0; index < count; ++index) {
        // Null marks an agent whose bytes were not found in the last message; the branches below
        // fill in those entries.
        next.agents[index] = finder.find(qsizetype(index), next.agentBytes(index));
        unknown += next.agents[index] ? 0 : 1;
    }

    const QByteArrayView text = next.text();
    // Two unknown out of three (4 > 3) take the whole read, one out of two (2 > 2 is false) takes
    // the single reads.
    if (unknown * 2 > count) {
        // Most agents are new, as in a stream's first message: one pass over the whole
        // document reads them faster than one parse each.
        next.snapshot = decodeWhole(text);
        // Agents are paired by index below, so the decoded list must have as many entries as the
        // located one.
        if (next.snapshot.agents.size() != qsizetype(count))
            return std::nullopt;
        for (std::size_t index = 0; index < count; ++index) {
            if (!next.agents[index])
                next.agents[index] = std::make_shared<const Agent>(next.snapshot.agents[qsizetype(index)]);
        }
    } else {
        // Everything but the agents is read as before, from the document with an empty list.
        kept.rest.clear();
        // Cuts just before the opening bracket and resumes just after the closing one:
        // {"agents":[{"id":1},{"id":2}]} becomes {"agents":[]}.
        kept.rest.append(text.first(next.separators.front()));
        kept.rest.append("[]");
        kept.rest.append(text.sliced(next.separators.back() + 1));
        next.snapshot = decodeWhole(kept.rest);
        for (std::size_t index = 0; index < count; ++index) {
            // Only agents without a kept copy are parsed; a failure here leaves through the
            // exception before the swap.
            if (!next.agents[index])
                next.agents[index] = kept.readAgent(qsizetype(index), next.agentBytes(index));
        }
    }
    // The agents kept from the last message replace their fresh copies: equal, and sharing their texts.
    next.snapshot.agents.clear();
    // Refills the list from next.agents in document order, which decodeOneAgent later counts on
    // when it patches by index.
    next.snapshot.agents.reserve(qsizetype(count));
    for (const std::shared_ptr<const Agent> &agent : next.agents)
        next.snapshot.agents.append(*agent);
    // The commit point: nothing may fail between a half-built `next` and this swap without leaving
    // `last` as it was.
    std::swap(kept.last, kept.next);
    return kept.last.snapshot;
}

} // namespace corvane
