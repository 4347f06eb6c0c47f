#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace boardkit {

// One-line texts for places with room for one line: summaries of Markdown replies,
// shell commands, elapsed times, failure causes and permission-request labels.
// Texts are UTF-8; every length counts user-perceived characters (grapheme clusters).
// Every function is pure and may run on any thread.
struct NoticeText {
    enum class Block { code, table, chart, diagram };

    struct Summary {
        std::string text;
        // Set only when text is empty: the kind of the first block the summary left out.
        std::optional<Block> only;
        bool operator==(const Summary &) const = default;
    };

    enum class Cause { overloaded, rateLimit, auth, billing, network, outputLimit, contextFull, crashed, other };

    // What a tool's permission request asks for.
    struct Ask {
        enum class Kind { edit, create, read, fetch, connector, other, command, webSearch, search, subagent };
        Kind kind = Kind::other;
        // edit, create, read: the file name, if any; fetch: the host, if any;
        // connector: the connector's name; other: the tool's name; none for the rest.
        std::optional<std::string> text;
        bool operator==(const Ask &) const = default;
    };

    // The reply as one line of prose, at most `limit` characters before a closing "…".
    static Summary summary(const std::optional<std::string> &markdown, int limit);
    // The first non-empty line of a command; " …" marks further lines.
    static std::string command(const std::optional<std::string> &text, int limit);
    // Unchanged when it has at most n characters; otherwise at most n characters that end at
    // a sentence end, or followed by "…". n below 1 counts as 1.
    static std::string cut(const std::string &text, int n);
    // "0 s", "42 s", "5 min", "2 h", "1 h 30 min".
    static std::string duration(double seconds);
    static Cause cause(const std::optional<std::string> &error);
    // Whether a failure of this cause is worth trying again unchanged.
    static bool retries(Cause cause);
    // The sentence that tells the user what a failure of this cause means; none for `other`.
    // `provider` names whose servers the agent talks to ("Claude", "OpenAI").
    static std::optional<std::string> words(Cause cause, std::string_view provider);
    static Ask ask(const std::string &tool, const std::optional<std::string> &path,
                   const std::optional<std::string> &url);
    // The last component of each ", "-separated path: "x, y", or "x, y…" for three or more.
    static std::optional<std::string> fileName(const std::optional<std::string> &paths);
};

} // namespace boardkit
