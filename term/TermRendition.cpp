#include "term/TermRendition.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace corvane::platform::TermRendition {

namespace {

// Parameters joined by ':' form one group (a colour with its fields); the index past the
// group starting at `i`.
int groupEnd(const TermCsi &csi, int i)
{
    int end = i + 1;
    while (end < csi.count && csi.more[size_t(end - 1)])
        ++end;
    return end;
}

// "38:2:space:r:g:b": the colour space says nothing for us, and libvterm would read it as red.
bool hasColourSpace(const TermCsi &csi, int i, int end)
{
    const int code = csi.param(i, 0);
    return (code == 38 || code == 48 || code == 58) && end - i == 6 && csi.params[size_t(i + 1)] == 2;
}

std::string withoutColourSpaces(const TermCsi &csi)
{
    std::string out;
    for (int i = 0; i < csi.count;) {
        const int end = groupEnd(csi, i);
        const bool drop = hasColourSpace(csi, i, end);
        for (int k = i; k < end; ++k) {
            if (drop && k == i + 2)
                continue;
            if (k > 0)
                out += k > i ? ':' : ';';
            if (csi.params[size_t(k)] != TermCsi::kMissing)
                out += std::to_string(csi.params[size_t(k)]);
        }
        i = end;
    }
    return out;
}

// What a plain rendition code does to the pen, looked up rather than branched on: the codes
// of one rendition follow no pattern a branch could learn.
struct Rendition {
    bool known = false;
    uint16_t keep = 0xFFFF; // the attributes left as they were
    uint16_t set = 0;
    bool setsFg = false;
    bool setsBg = false;
    TermColor fg = TermColor::standard();
    TermColor bg = TermColor::standard();
};

constexpr auto kRenditions = [] {
    std::array<Rendition, 108> table{};
    const auto attrs = [&](int code, uint16_t keep, uint16_t set) {
        table[size_t(code)] = {.known = true, .keep = keep, .set = set};
    };
    using namespace TermAttr;
    attrs(0, 0, 0);
    table[0].setsFg = table[0].setsBg = true;
    attrs(1, 0xFFFF, Bold);
    attrs(2, 0xFFFF, Faint);
    attrs(3, 0xFFFF, Italic);
    attrs(4, uint16_t(~DoubleUnderline), Underline);
    attrs(5, 0xFFFF, Blink);
    attrs(7, 0xFFFF, Reverse);
    attrs(8, 0xFFFF, Concealed);
    attrs(9, 0xFFFF, Strike);
    attrs(21, uint16_t(~Underline), DoubleUnderline);
    attrs(22, uint16_t(~(Bold | Faint)), 0);
    attrs(23, uint16_t(~Italic), 0);
    attrs(24, uint16_t(~(Underline | DoubleUnderline)), 0);
    attrs(25, uint16_t(~Blink), 0);
    attrs(27, uint16_t(~Reverse), 0);
    attrs(28, uint16_t(~Concealed), 0);
    attrs(29, uint16_t(~Strike), 0);
    attrs(39, 0xFFFF, 0);
    table[39].setsFg = true;
    attrs(49, 0xFFFF, 0);
    table[49].setsBg = true;
    for (uint8_t i = 0; i < 8; ++i) {
        for (const int code : {30 + i, 90 + i}) {
            attrs(code, 0xFFFF, 0);
            table[size_t(code)].setsFg = true;
            table[size_t(code)].fg = TermColor::indexed(uint8_t(code < 90 ? i : i + 8));
        }
        for (const int code : {40 + i, 100 + i}) {
            attrs(code, 0xFFFF, 0);
            table[size_t(code)].setsBg = true;
            table[size_t(code)].bg = TermColor::indexed(uint8_t(code < 100 ? i : i + 8));
        }
    }
    return table;
}();

} // namespace

bool apply(const TermCsi &csi, TermCell &pen)
{
    if (csi.subParams)
        return false;
    // Fields apart rather than a copy of the pen: storing into a copy's bit-field and then
    // reading the copy whole stalls on every rendition.
    TermColor fg = pen.fg;
    TermColor bg = pen.bg;
    uint16_t attrs = pen.attrs;
    const auto byte = [&](int i) {
        return i < csi.count && csi.params[size_t(i)] >= 0 && csi.params[size_t(i)] <= 255;
    };
    const bool bare = csi.count == 1 && csi.params[0] == TermCsi::kMissing;
    for (int i = 0; i < csi.count; ++i) {
        const int code = bare ? 0 : csi.params[size_t(i)];
        if (code == 38 || code == 48) {
            TermColor &target = code == 38 ? fg : bg;
            const int form = csi.param(i + 1, -1);
            if (form == 5 && byte(i + 2)) {
                target = TermColor::indexed(uint8_t(csi.params[size_t(i + 2)]));
                i += 2;
            } else if (form == 2 && byte(i + 2) && byte(i + 3) && byte(i + 4)) {
                target = TermColor::rgb(uint8_t(csi.params[size_t(i + 2)]), uint8_t(csi.params[size_t(i + 3)]),
                                        uint8_t(csi.params[size_t(i + 4)]));
                i += 4;
            } else {
                return false;
            }
            continue;
        }
        if (size_t(code) >= kRenditions.size() || !kRenditions[size_t(code)].known)
            return false;
        const Rendition &rendition = kRenditions[size_t(code)];
        attrs = (attrs & rendition.keep) | rendition.set;
        fg = rendition.setsFg ? rendition.fg : fg;
        bg = rendition.setsBg ? rendition.bg : bg;
    }
    pen.fg = fg;
    pen.bg = bg;
    pen.attrs = attrs;
    return true;
}

ForLibvterm forLibvterm(const TermCsi &csi, uint16_t attrs)
{
    bool colourSpace = false;
    // A colour ends the parameters with no form after it: libvterm would read the form from
    // whatever the sequence before left past them.
    bool formless = false;
    for (int i = 0; i < csi.count;) {
        const int end = groupEnd(csi, i);
        const int code = csi.param(i, 0);
        if (end - i > 1) {
            colourSpace = colourSpace || hasColourSpace(csi, i, end);
        } else if (code == 38 || code == 48 || code == 58) {
            // "38;5;n" and "38;2;r;g;b" take the parameters after them.
            const int form = csi.param(i + 1, 0);
            formless = end == csi.count && code != 58;
            i = std::min(end + (form == 5 ? 2 : form == 2 ? 4 : 0), csi.count);
            continue;
        } else {
            switch (code) {
            case 0: attrs &= ~(TermAttr::Faint | TermAttr::Concealed); break;
            case 2: attrs |= TermAttr::Faint; break;
            case 22: attrs &= ~TermAttr::Faint; break;
            case 8: attrs |= TermAttr::Concealed; break;
            case 28: attrs &= ~TermAttr::Concealed; break;
            default: break;
            }
        }
        i = end;
    }
    ForLibvterm result;
    result.ourAttrs = attrs & (TermAttr::Faint | TermAttr::Concealed);
    if (colourSpace)
        result.bytes = "\x1b[" + withoutColourSpaces(csi) + 'm';
    if (formless) {
        if (!colourSpace)
            result.bytes = csi.bytes;
        // A colour without a form is given an empty one, which libvterm reads as changing
        // nothing; where that would take libvterm past the parameters it holds, the colour goes.
        const size_t final = result.bytes.size() - 1;
        const auto separators = std::count_if(result.bytes.begin(), result.bytes.end(),
                                              [](char c) { return c == ';' || c == ':'; });
        if (separators + 1 < TermCsi::kMaxParams) {
            result.bytes.insert(final, 1, ';');
        } else {
            const size_t colour = result.bytes.rfind(';');
            result.bytes.erase(colour, final - colour);
        }
    }
    return result;
}

void describe(const TermCell &pen, std::string &sgr)
{
    sgr.assign("\x1b[0");
    // libvterm holds a sequence's first 16 parameters and overruns its memory with more: the
    // attributes and both colours in their widest form are 17, so a colour that would not fit
    // starts a sequence of its own.
    int count = 1;
    const auto numbers = [&](std::initializer_list<unsigned> values) {
        if (count + int(values.size()) > TermCsi::kMaxParams) {
            sgr += "m\x1b[";
            count = 0;
        }
        for (const unsigned n : values) {
            char digits[12] = {';'};
            const char *const from = count++ == 0 ? digits + 1 : digits;
            const char *const end = std::to_chars(digits + 1, std::end(digits), n).ptr;
            sgr.append(from, size_t(end - from));
        }
    };
    static constexpr std::pair<uint16_t, std::string_view> kCodes[] = {
        {TermAttr::Bold, ";1"},    {TermAttr::Italic, ";3"}, {TermAttr::Underline, ";4"},       {TermAttr::Blink, ";5"},
        {TermAttr::Reverse, ";7"}, {TermAttr::Strike, ";9"}, {TermAttr::DoubleUnderline, ";21"}};
    for (const auto &[bit, code] : kCodes)
        if (pen.attrs & bit) {
            sgr += code;
            ++count;
        }
    const auto colour = [&](TermColor color, unsigned extended) {
        if (color.kind() == TermColor::Kind::Indexed)
            numbers({extended, 5, color.index()});
        else if (color.kind() == TermColor::Kind::Rgb)
            numbers({extended, 2, color.rgbValue() >> 16, (color.rgbValue() >> 8) & 0xFF, color.rgbValue() & 0xFF});
    };
    colour(pen.fg, 38);
    colour(pen.bg, 48);
    sgr += 'm';
}

} // namespace corvane::platform::TermRendition
