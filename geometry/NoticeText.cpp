/*
 * Reduces Markdown, shell commands, error texts and tool requests to short strings for notices.
 * Text arrives as UTF-8, is handled as ICU UTF-16 strings and goes back to UTF-8 at the end. A
 * summary reads line by line, skips fences, tables and rules, strips block markers before inline
 * markup, joins what remains and cuts it at a sentence or word end. The compiled patterns are
 * built once and shared, while each use makes its own matcher with a work limit; a rule that
 * reaches the limit counts as no match or leaves its text alone.
 */
#include "NoticeText.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace boardkit {

namespace {

using icu::UnicodeString;

// Turns an ICU error into an exception that names the failed step. ICU warnings pass, because
// U_FAILURE is true only for errors.
void check(UErrorCode status, const char *what)
{
    if (U_FAILURE(status))
        throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

UnicodeString fromUtf8(std::string_view text)
{
    // Invalid UTF-8 arrives as U+FFFD, never as a fault.
    return UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const UnicodeString &text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// ---- Characters, spaces and lines ------------------------------------------------------------

bool isSpaceOrTab(UChar32 c)
{
    // Unicode classes the tab as a control character, not a space separator, so it needs its own
    // test. No-break spaces do count as separators.
    return c == u'\t' || u_charType(c) == U_SPACE_SEPARATOR;
}

bool isLineBreak(char16_t c)
{
    // Each of these breaks is a single UTF-16 unit, so lines() can test unit by unit without
    // mistaking half of a surrogate pair for a break.
    return (c >= 0x000A && c <= 0x000D) || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

// Moves inward from both ends by whole code points. Text made only of spaces gives an empty
// string, because the second loop stops at start.
UnicodeString trimmed(const UnicodeString &text)
{
    int32_t start = 0;
    int32_t end = text.length();
    while (start < end && isSpaceOrTab(text.char32At(start)))
        start = text.moveIndex32(start, 1);
    while (end > start) {
        const int32_t previous = text.moveIndex32(end, -1);
        if (!isSpaceOrTab(text.char32At(previous)))
            break;
        end = previous;
    }
    return UnicodeString(text, start, end - start);
}

// Returns at least one line, even for empty text. A CR LF pair counts as two breaks, so "a\r\nb"
// gives "a", "" and "b"; the callers drop lines that end up empty.
std::vector<UnicodeString> lines(const UnicodeString &text)
{
    std::vector<UnicodeString> result;
    int32_t start = 0;
    for (int32_t i = 0; i < text.length(); ++i) {
        if (isLineBreak(text[i])) {
            result.emplace_back(text, start, i - start);
            start = i + 1;
        }
    }
    result.emplace_back(text, start, text.length() - start);
    return result;
}

UnicodeString lowered(UnicodeString text)
{
    // The root locale keeps the result independent of the user's language; Turkish rules, for
    // example, would lower "I" to a dotless letter and miss the words compared later.
    return text.toLower(icu::Locale::getRoot());
}

// A text seen as user-perceived characters (extended grapheme clusters).
class Characters {
public:
    // Keeps a reference to the text, not a copy, so the string must outlive this object.
    explicit Characters(const UnicodeString &text) : m_text(text)
    {
        // Break iterators are not safe to share between threads; one per thread is.
        thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::BreakIterator> made(
                icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
            check(status, "character break iterator");
            return made;
        }();
        // The boundaries are copied out at once, which leaves the thread's iterator free for the
        // next object.
        iterator->setText(m_text);
        for (int32_t b = iterator->first(); b != icu::BreakIterator::DONE; b = iterator->next())
            m_bounds.push_back(b);
    }

    // The boundaries include both 0 and the end of the text, so there is one more of them than
    // there are characters; empty text has the single boundary 0 and a count of 0.
    int count() const { return static_cast<int>(m_bounds.size()) - 1; }

    // Whether the i-th character is exactly c (c on its own, no combining marks).
    bool is(int i, char16_t c) const { return m_bounds[i + 1] - m_bounds[i] == 1 && m_text[m_bounds[i]] == c; }

    bool isSpace(int i) const
    {
        // Unlike isSpaceOrTab, this does not accept a tab.
        return m_bounds[i + 1] - m_bounds[i] == 1 && u_charType(m_text[m_bounds[i]]) == U_SPACE_SEPARATOR;
    }

    // Takes n from 0 to count(); cutting at a stored boundary never splits an accented letter or a
    // joined emoji.
    UnicodeString head(int n) const { return UnicodeString(m_text, 0, m_bounds[n]); }

private:
    const UnicodeString &m_text;
    std::vector<int32_t> m_bounds;
};

// ---- Patterns -------------------------------------------------------------------------------------

std::unique_ptr<icu::RegexPattern> compile(const char16_t *pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError where;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(UnicodeString(pattern), 0, where, status));
    // A malformed pattern throws here, while the shared set is being built.
    check(status, "regular expression");
    return compiled;
}

struct Rule {
    std::unique_ptr<icu::RegexPattern> pattern;
    UnicodeString replacement;
};

// Every pattern the rules use, compiled once and only read afterwards (compiled ICU patterns
// may be shared between threads; each use makes its own matcher).
struct Patterns {
    // Inline Markdown markup, applied in this order.
    std::vector<Rule> inlineRules;
    std::unique_ptr<icu::RegexPattern> tableSeparator = compile(uR"(^[\s|:-]+$)");
    // Three or more markers with optional spaces between them, so "***" and "- - -" both match.
    std::unique_ptr<icu::RegexPattern> horizontalRule = compile(uR"(^([-*_]\s*){3,}$)");
    // The required space keeps "#tag" as ordinary text.
    std::unique_ptr<icu::RegexPattern> heading = compile(uR"(^#{1,6}\s+)");
    std::unique_ptr<icu::RegexPattern> closingHashes = compile(uR"(\s+#+$)");
    // At most three digits, so a line opening with a year, such as "2024. ", is not taken for a
    // numbered item.
    std::unique_ptr<icu::RegexPattern> listMarker = compile(uR"(^([-*+]|\d{1,3}[.)])\s+)");
    std::unique_ptr<icu::RegexPattern> taskBox = compile(uR"(^\[[ xX]\]\s+)");
    std::unique_ptr<icu::RegexPattern> whitespace = compile(uR"(\s+)");
    // scheme://[userinfo@]host[:port] followed by a path, query, fragment or the end; the host
    // may not hold characters that an address never holds unencoded.
    std::unique_ptr<icu::RegexPattern> addressHost = compile(
        uR"(^[A-Za-z][A-Za-z0-9+.\-]*://(?:[^/?#]*@)?(\[[^\]/?#]*\]|[^:/?#\[\]@\s<>"\{\}|\\\^`]*)(?::[0-9]*)?(?:[/?#]|$))");

    Patterns()
    {
        // Images go before links, or the link rule would turn "![a](b)" into "!a". Double markers
        // go before single ones: "***a***" first becomes "*a*" and only then "a". The last rule
        // clears double markers and backticks that found no partner.
        const std::array<std::pair<const char16_t *, const char16_t *>, 11> rules{{
            {uR"(!\[([^\]]*)\]\([^)]*\))", u"$1"}, // image: its alternative text
            {uR"(\[([^\]]+)\]\([^)]*\))", u"$1"}, // link: its text
            {uR"(<(https?://[^>\s]+)>)", u"$1"}, // address in angle brackets
            {uR"(</?[A-Za-z][A-Za-z0-9-]*(\s[^>]*)?>)", u""}, // HTML tags; their content stays
            {uR"(`([^`]+)`)", u"$1"}, // inline code
            {uR"(\*\*(.+?)\*\*)", u"$1"},
            {uR"(__(.+?)__)", u"$1"},
            {uR"(~~(.+?)~~)", u"$1"},
            // Single-marker emphasis only outside words, so snake_case and a*b*c survive.
            {uR"((?<![\w*])\*(?!\s)([^*]+?)(?<!\s)\*(?![\w*]))", u"$1"},
            {uR"((?<![\w_])_(?!\s)([^_]+?)(?<!\s)_(?![\w_]))", u"$1"},
            {uR"(\*\*|__|`)", u""}, // left-over markers
        }};
        for (const auto &[pattern, replacement] : rules)
            inlineRules.push_back({compile(pattern), UnicodeString(replacement)});
    }
};

const Patterns &patterns()
{
    // Built on the first call; a local static is initialised once even when several threads arrive
    // together.
    static const Patterns shared;
    return shared;
}

// Some rules scan to the end of the line from every candidate start, which is quadratic on
// a long line of unclosed markers ("[[[[…"). Runner text is outside input and these rules run
// on the interface thread, so a match gives up after a bounded amount of work. ICU counts
// this limit in matching steps, so the outcome does not depend on the machine's speed; no
// ordinary line comes near it.
constexpr int32_t matchTimeLimit = 200;

// The matcher refers to the pattern and the text without copying them, so both must outlive it.
std::unique_ptr<icu::RegexMatcher> matcherFor(const icu::RegexPattern &pattern, const UnicodeString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
    check(status, "matcher");
    matcher->setTimeLimit(matchTimeLimit, status);
    check(status, "matcher time limit");
    return matcher;
}

// False too when the match gave up.
bool matches(const icu::RegexPattern &pattern, const UnicodeString &text)
{
    // find() searches anywhere in the text, so a pattern meant for the start or the whole line
    // must carry its own anchors.
    UErrorCode status = U_ZERO_ERROR;
    return matcherFor(pattern, text)->find(status) && U_SUCCESS(status);
}

// A pattern that gives up leaves the text as it was.
UnicodeString replaceAll(const icu::RegexPattern &pattern, const UnicodeString &text, const UnicodeString &replacement)
{
    const std::unique_ptr<icu::RegexMatcher> matcher = matcherFor(pattern, text);
    UErrorCode status = U_ZERO_ERROR;
    UnicodeString result;
    // Reaching the limit makes find() return false with the status set, which ends this loop just
    // as running out of matches does.
    while (matcher->find(status))
        matcher->appendReplacement(result, replacement, status);
    // Tested before check() so that the limit does not become an exception. The partly built
    // result is dropped, because its tail was never examined.
    if (status == U_REGEX_TIME_OUT)
        return text;
    check(status, "replacement");
    matcher->appendTail(result);
    return result;
}

// ---- Summary steps --------------------------------------------------------------------------------

enum class Line { text, heading, item };

struct StrippedLine {
    UnicodeString text;
    Line kind;
};

// One trimmed line without its block markers: quotes, heading hashes, list bullets, task boxes.
StrippedLine strip(UnicodeString line)
{
    // Nested quotes such as "> > text" are peeled one level at a time; trimming after each level
    // brings the next marker to the front.
    while (line.startsWith(UnicodeString(u">")))
        line = trimmed(UnicodeString(line, 1));
    const Patterns &p = patterns();
    // A heading returns before the list test, so "# 1. Start" keeps its number and gives "1.
    // Start".
    if (matches(*p.heading, line)) {
        line = replaceAll(*p.heading, line, {});
        return {replaceAll(*p.closingHashes, line, {}), Line::heading};
    }
    // The task box is anchored to the start of the line, so the bullet has to go first: "- [x]
    // Ship" becomes "[x] Ship" and then "Ship".
    if (matches(*p.listMarker, line)) {
        line = replaceAll(*p.listMarker, line, {});
        return {replaceAll(*p.taskBox, line, {}), Line::item};
    }
    return {line, Line::text};
}

UnicodeString withoutInlineMarkup(UnicodeString text)
{
    // Each rule works on the output of the one before it. The final trim removes spaces left at
    // the ends, for instance by a deleted tag.
    for (const Rule &rule : patterns().inlineRules)
        text = replaceAll(*rule.pattern, text, rule.replacement);
    return trimmed(text);
}

UnicodeString collapse(const UnicodeString &text)
{
    // Tabs and no-break spaces become plain spaces too, which cutText needs because it accepts
    // only a plain space after a sentence mark.
    return trimmed(replaceAll(*patterns().whitespace, text, UnicodeString(u" ")));
}

// Expects the text after the fence already trimmed and in lower case. The whole of it is compared,
// so any further words there make the block plain code.
NoticeText::Block blockOf(const UnicodeString &language)
{
    if (language == UnicodeString(u"chart"))
        return NoticeText::Block::chart;
    if (language == UnicodeString(u"mermaid"))
        return NoticeText::Block::diagram;
    return NoticeText::Block::code;
}

// Kept lines join as prose: after punctuation a space is enough, list items read as a list.
void append(UnicodeString &joined, std::optional<Line> &previous, const UnicodeString &text, Line kind)
{
    // An empty previous marks the first piece, which gets no separator. Later calls read the last
    // character of joined, so text must never be empty. Items "Fix" and "Test" give "Fix · Test";
    // a heading "Plan" followed by "Done" gives "Plan. Done".
    if (previous) {
        static const UnicodeString punctuation(u".!?…:;,");
        if (punctuation.indexOf(joined[joined.length() - 1]) >= 0)
            joined += u' ';
        else if (*previous == Line::item && kind == Line::item)
            joined += UnicodeString(u" · ");
        else
            joined += UnicodeString(u". ");
    }
    joined += text;
    previous = kind;
}

// Keeps at most n user-perceived characters, preferring a sentence end, then a word end, then a
// hard cut. The ellipsis is added on top of n, and a cut at a sentence end gets none. An n below 1
// is treated as 1.
UnicodeString cutText(const UnicodeString &text, int n)
{
    n = std::max(n, 1);
    const Characters characters(text);
    if (characters.count() <= n)
        return text;

    const auto isSentenceMark = [&](int i) {
        return characters.is(i, u'.') || characters.is(i, u'!') || characters.is(i, u'?');
    };
    // Searches backwards for the last sentence mark followed by a space or standing at the last
    // allowed place; the dot inside "v1.2" is otherwise passed over.
    for (int i = n - 1; i >= 0; --i) {
        if (isSentenceMark(i) && (i == n - 1 || characters.is(i + 1, u' '))) {
            // The sentence must fill at least 55 percent of the limit, or too much text would be
            // lost: with n = 100, one of 55 characters is accepted and one of 54 is not. The
            // 64-bit product avoids overflow for a large n.
            if (i + 1 >= static_cast<int>(int64_t{n} * 55 / 100))
                return characters.head(i + 1);
            break; // only the last sentence end counts
        }
    }

    int kept = n;
    for (int i = n - 1; i >= 0; --i) {
        // Only the last space within the limit is considered, and only in the second half. With n
        // = 10, a space at index 7 keeps 7 characters; if the last one is at index 3, the word is
        // cut at 10.
        if (characters.isSpace(i)) {
            if (i >= n / 2)
                kept = i;
            break;
        }
    }
    static const UnicodeString dangling(u",;:·-–—(");
    // Removes spaces, separators and opening brackets that would look odd before the ellipsis. If
    // nothing else was kept, kept reaches 0 and the result is the ellipsis alone.
    while (kept > 0) {
        const int last = kept - 1;
        const bool isDangling = characters.isSpace(last)
            || std::any_of(dangling.getBuffer(), dangling.getBuffer() + dangling.length(),
                           [&](char16_t c) { return characters.is(last, c); });
        if (!isDangling)
            break;
        --kept;
    }
    return characters.head(kept) + UnicodeString(u"…");
}

std::string percentEncodedNonAscii(const std::string &text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // char may be signed, so without this cast a byte above 0x7F could give a negative index
        // into hex. The letter "ñ", bytes C3 B1, becomes "%C3%B1"; ASCII passes unchanged,
        // including escapes already present.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    return out;
}

// The host of an address, as written and percent-encoded; none when it has no host or is no address.
std::optional<std::string> hostOf(const std::string &address)
{
    const UnicodeString text = fromUtf8(address);
    const std::unique_ptr<icu::RegexMatcher> matcher = matcherFor(*patterns().addressHost, text);
    UErrorCode status = U_ZERO_ERROR;
    // A match that gives up ends here as well, and ask() then shows the whole address.
    if (!matcher->find(status) || U_FAILURE(status))
        return std::nullopt;
    // Group 1 leaves out user information and port; a bracketed IPv6 host keeps its brackets.
    const UnicodeString host = matcher->group(1, status);
    // The pattern accepts an empty host, as in a file address with three slashes, so that case is
    // sorted out here.
    if (U_FAILURE(status) || host.isEmpty())
        return std::nullopt;
    return percentEncodedNonAscii(toUtf8(host));
}

} // namespace

// ---- Public operations ----------------------------------------------------------------------------

NoticeText::Summary NoticeText::summary(const std::optional<std::string> &markdown, int limit)
{
    if (!markdown || markdown->empty())
        return {};

    const Patterns &p = patterns();
    std::optional<UnicodeString> fence; // the open fence's three characters
    std::optional<Block> firstBlock;
    std::optional<Line> previous;
    UnicodeString joined;
    for (const UnicodeString &raw : lines(fromUtf8(*markdown))) {
        const UnicodeString line = trimmed(raw);
        // Nothing inside a fence is read, and only the characters that opened it can close it, so
        // "~~~" within a backtick fence is content. An unclosed fence hides the rest of the text.
        if (fence) {
            if (line.startsWith(*fence))
                fence.reset();
            continue;
        }
        if (line.startsWith(UnicodeString(u"```")) || line.startsWith(UnicodeString(u"~~~"))) {
            fence = UnicodeString(line, 0, 3);
            // Only the first block is remembered, whether fence or table; later ones are skipped
            // without changing it.
            if (!firstBlock)
                firstBlock = blockOf(lowered(trimmed(UnicodeString(line, 3))));
            continue;
        }
        // Without the test for a bar, a plain "---" would match the separator pattern and be
        // recorded as a table.
        if (line.startsWith(UnicodeString(u"|")) || (line.indexOf(u'|') >= 0 && matches(*p.tableSeparator, line))) {
            if (!firstBlock)
                firstBlock = Block::table;
            continue;
        }
        // Has to come before strip(), which would read "- - -" as a list item with the text "- -".
        if (matches(*p.horizontalRule, line))
            continue;
        const StrippedLine stripped = strip(line);
        const UnicodeString text = withoutInlineMarkup(stripped.text);
        // Lines with nothing left, such as blank ones or a lone HTML tag, are dropped here, which
        // also keeps append's need for non-empty text.
        if (!text.isEmpty())
            append(joined, previous, text, stripped.kind);
    }

    std::string text = toUtf8(cutText(collapse(joined), limit));
    // A block kind is reported only when no prose is left. It is worked out before text is moved
    // into the result.
    const std::optional<Block> only = text.empty() ? firstBlock : std::nullopt;
    return {std::move(text), only};
}

// Shows the first non-blank line; blank lines neither count as the first nor as further ones. "ls"
// followed by "cd x" gives "ls …", and that suffix is not counted in the limit.
std::string NoticeText::command(const std::optional<std::string> &text, int limit)
{
    if (!text)
        return {};
    std::vector<UnicodeString> filled;
    for (const UnicodeString &line : lines(fromUtf8(*text))) {
        UnicodeString t = trimmed(line);
        if (!t.isEmpty())
            filled.push_back(std::move(t));
    }
    if (filled.empty())
        return {};
    const UnicodeString &first = filled.front();
    // A line that is too long goes through cutText alone, so it does not also receive the marker
    // for further lines.
    if (Characters(first).count() > limit)
        return toUtf8(cutText(first, limit));
    return toUtf8(filled.size() > 1 ? first + UnicodeString(u" …") : first);
}

std::string NoticeText::cut(const std::string &text, int n)
{
    // Works on the text as given: no trimming and no removal of markup, unlike summary().
    return toUtf8(cutText(fromUtf8(text), n));
}

std::string NoticeText::duration(double seconds)
{
    const double whole = std::round(seconds); // halves away from zero
    if (!(whole >= 1)) // negatives and NaN too
        return "0 s";
    // Far beyond any real duration; keeps the conversion defined for infinity.
    const auto s = static_cast<long long>(std::min(whole, 9.0e18));
    // The units are chosen after rounding, so 59.5 becomes 60 and shows "1 min". Whole divisions
    // drop the remainder: 119 is also "1 min", and 3660 is "1 h 1 min".
    if (s < 60)
        return std::to_string(s) + " s";
    if (s < 3600)
        return std::to_string(s / 60) + " min";
    if (s % 3600 == 0)
        return std::to_string(s / 3600) + " h";
    return std::to_string(s / 3600) + " h " + std::to_string(s / 60 % 60) + " min";
}

// Looks for fixed phrases as substrings of the lowered, composed text, so new phrases must be
// written in lower case and composed form. The space before 500, 502 and 503 keeps them from
// matching inside a longer number such as 1500.
NoticeText::Cause NoticeText::cause(const std::optional<std::string> &error)
{
    if (!error)
        return Cause::other;

    // The first list with a match decides, so the order below matters.
    static const std::array<std::pair<Cause, std::vector<std::string_view>>, 8> lists{{
        {Cause::crashed, {"el proceso terminó", "codex se cerró", "process exited", "terminó de forma inesperada"}},
        {Cause::rateLimit, {"rate_limit", "rate limit", "429", "usage limit", "limit reached", "límite de uso"}},
        {Cause::overloaded,
         {"overloaded", "529", "server_error", "internal server error", " 500", " 502", " 503", "service unavailable"}},
        {Cause::billing, {"billing", "credit balance", "payment"}},
        {Cause::auth, {"authentication", "unauthorized", "401", "403", "oauth", "log in", "login", "/login"}},
        {Cause::outputLimit, {"max_output_tokens", "output token"}},
        {Cause::contextFull, {"prompt is too long", "context window", "context_length", "too many tokens"}},
        {Cause::network,
         {"econnreset", "enotfound", "etimedout", "econnrefused", "network", "fetch failed", "connection", "timed out",
          "timeout"}},
    }};

    // Composed form, so an accented letter written as letter plus mark still matches.
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance, so it must not be deleted.
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    check(status, "normalizer");
    const UnicodeString normalized = nfc->normalize(lowered(fromUtf8(*error)), status);
    check(status, "normalization");
    const std::string text = toUtf8(normalized);

    // "login timed out" fits both auth and network; auth stands earlier in the lists, so it is the
    // answer.
    for (const auto &[cause, needles] : lists) {
        if (std::any_of(needles.begin(), needles.end(),
                        [&](std::string_view needle) { return text.find(needle) != std::string::npos; }))
            return cause;
    }
    return Cause::other;
}

bool NoticeText::retries(Cause cause)
{
    // An unclassified error gives false, as do rate limits, billing, sign-in, a full context and a
    // crash.
    return cause == Cause::overloaded || cause == Cause::network || cause == Cause::outputLimit;
}

std::optional<std::string> NoticeText::words(Cause cause, std::string_view provider)
{
    // There is no default label, so a compiler with switch warnings enabled can point out a new
    // cause that has no sentence yet. Only the overloaded sentence uses provider.
    switch (cause) {
    case Cause::overloaded:
        return "Los servidores de " + std::string(provider) + " están saturados. Reinténtalo en un momento.";
    case Cause::rateLimit: return "La cuenta llegó a su límite de uso.";
    case Cause::auth: return "Hay que volver a iniciar sesión en la cuenta.";
    case Cause::billing: return "La cuenta tiene un problema de facturación.";
    case Cause::network: return "Se cortó la conexión a internet.";
    case Cause::outputLimit: return "La respuesta pasó del largo máximo.";
    case Cause::contextFull: return "La conversación ya no cabe. Empieza una nueva o compáctala.";
    case Cause::crashed: return "La sesión se cerró. Puedes reanudarla donde iba.";
    case Cause::other: break;
    }
    return std::nullopt;
}

// Tool names are compared exactly, including case. The path matters only to the edit, write and
// read tools, and the url only to WebFetch. A tool that fits no branch comes back as other, under
// its own name.
NoticeText::Ask NoticeText::ask(const std::string &tool, const std::optional<std::string> &path,
                                const std::optional<std::string> &url)
{
    using Kind = Ask::Kind;
    const auto isOneOf = [&](std::initializer_list<std::string_view> names) {
        return std::find(names.begin(), names.end(), tool) != names.end();
    };

    if (isOneOf({"Bash", "BashOutput", "KillShell", "PowerShell"}))
        return {Kind::command, std::nullopt};
    if (isOneOf({"Edit", "MultiEdit", "NotebookEdit"}))
        return {Kind::edit, fileName(path)};
    if (tool == "Write")
        return {Kind::create, fileName(path)};
    if (isOneOf({"Read", "NotebookRead"}))
        return {Kind::read, fileName(path)};
    if (tool == "WebFetch") {
        // An empty address names nothing to fetch, like a missing one.
        if (!url || url->empty())
            return {Kind::fetch, std::nullopt};
        // When no host can be read, the address is shown as it was given.
        return {Kind::fetch, hostOf(*url).value_or(*url)};
    }
    if (tool == "WebSearch")
        return {Kind::webSearch, std::nullopt};
    if (isOneOf({"Glob", "Grep", "LS"}))
        return {Kind::search, std::nullopt};
    if (isOneOf({"Task", "Agent"}))
        return {Kind::subagent, std::nullopt};

    static constexpr std::string_view connectorPrefix = "mcp__";
    if (tool.starts_with(connectorPrefix)) {
        const std::string rest = tool.substr(connectorPrefix.size());
        // "mcp__my_server__list" leaves "my_server__list", which is cut at the next double
        // underscore and shown as "my server". Without a second one, find returns npos and the
        // whole rest is used.
        std::string name = rest.substr(0, rest.find("__"));
        std::replace(name.begin(), name.end(), '_', ' ');
        return {Kind::connector, std::move(name)};
    }
    return {Kind::other, tool};
}

// Accepts one path or several joined by ", ". "src/a.cpp, lib/b.h" gives "a.cpp, b.h"; with a
// third path only the first two names are shown, followed by an ellipsis.
std::optional<std::string> NoticeText::fileName(const std::optional<std::string> &paths)
{
    if (!paths || paths->empty())
        return std::nullopt;

    static constexpr std::string_view separator = ", ";
    std::vector<std::string> names;
    std::string_view rest = *paths;
    while (true) {
        const size_t end = rest.find(separator);
        std::string_view path = rest.substr(0, end);
        // Drops trailing slashes so that "src/" gives "src" instead of an empty name.
        while (path.ends_with('/'))
            path.remove_suffix(1);
        const size_t slash = path.rfind('/');
        names.emplace_back(slash == std::string_view::npos ? path : path.substr(slash + 1));
        // Must leave before the line below, since adding to npos would wrap around to a small
        // number.
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + separator.size());
    }

    if (names.size() >= 3)
        return names[0] + ", " + names[1] + "…";
    // names[0] exists here, because the loop stores a name before it can end.
    return names.size() == 2 ? names[0] + ", " + names[1] : names[0];
}

} // namespace boardkit
