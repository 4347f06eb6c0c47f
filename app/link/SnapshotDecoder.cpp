#include "link/SnapshotDecoder.h"

#include "link/Json.h"
#include "link/KindCodec.h"

namespace corvane {

namespace json {

namespace {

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

template <>
struct Codec<Status> {
    static void read(Value value, const Path &path, Status &out) { out = statusFromWire(textOf(value, path)); }
};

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

template <>
struct Codec<Question::Asked> {
    static void read(Value value, const Path &path, Question::Asked &out)
    {
        simdjson::dom::object object;
        if (value.get_object().get(object) != simdjson::SUCCESS)
            failType(path, "an object", value);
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
                out.multiSelect = member.value.get_bool().get(flag) == simdjson::SUCCESS && flag;
            }
        }
    }
};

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
    std::optional<QList<Lenient<Routine>>> wireRoutines;
};

} // namespace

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

SnapshotDecoder::SnapshotDecoder() : m_parser(std::make_unique<simdjson::dom::parser>())
{
}

SnapshotDecoder::~SnapshotDecoder() = default;

Snapshot SnapshotDecoder::decode(QByteArrayView json)
{
    json::SnapshotDocument document = json::decode<json::SnapshotDocument>(*m_parser, json);
    Snapshot snapshot = std::move(static_cast<Snapshot &>(document));
    if (document.wireRoutines) {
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

} // namespace corvane
