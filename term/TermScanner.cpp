#include "term/TermScanner.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace corvane::platform {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kCan = 0x18;
constexpr char kSub = 0x1A;

bool cancels(char c)
{
    return c == kEsc || c == kCan || c == kSub;
}

bool isFinal(unsigned char c)
{
    return c >= 0x40 && c <= 0x7E;
}

// Printable ASCII or part of a UTF-8 character (NUL and DEL never get this far).
bool isText(char c)
{
    return static_cast<unsigned char>(c) >= 0x20;
}

bool isIntermediate(unsigned char c)
{
    return c >= 0x20 && c <= 0x2F;
}

// The first byte from `from` on that is not text, or `end`: eight at a time where it can.
const char *textEnd(const char *from, const char *end)
{
    if constexpr (std::endian::native == std::endian::little) {
        for (uint64_t word; end - from >= 8; from += 8) {
            std::memcpy(&word, from, 8);
            // The high bit of each byte below 0x20, and of no other byte up to the first one.
            constexpr uint64_t ones = 0x0101010101010101u;
            if (const uint64_t below = (word - 0x20 * ones) & ~word & 0x80 * ones)
                return from + std::countr_zero(below) / 8;
        }
    }
    return std::find_if_not(from, end, isText);
}

// Where a UTF-8 character cut short by the end of the data starts, or `end`.
const char *cutCharacter(const char *from, const char *end)
{
    for (const char *b = end - 1; b >= from && b >= end - 3; --b) {
        const auto c = static_cast<unsigned char>(*b);
        if ((c & 0xC0) == 0x80)
            continue;
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return end - b < length ? b : end;
    }
    return end;
}

} // namespace

void TermScanner::reset()
{
    m_state = State::Ground;
    m_held.clear();
}

void TermScanner::feed(std::string_view data, Sink &sink)
{
    if (data.empty())
        return;
    // NUL and DEL do nothing in libvterm but cut the string it is reading in two, which is how
    // "ESC NUL \" makes it read before the start of its buffer: they never reach it.
    if (std::memchr(data.data(), 0, data.size()) || std::memchr(data.data(), 0x7F, data.size())) {
        m_clean.clear();
        std::copy_if(data.begin(), data.end(), std::back_inserter(m_clean), [](char c) { return c != 0 && c != 0x7F; });
        data = m_clean;
    }
    if (m_held.empty()) {
        scan(data, sink);
    } else {
        m_scratch = std::move(m_held);
        m_held.clear();
        m_scratch.append(data);
        scan(m_scratch, sink);
    }
}

void TermScanner::scan(std::string_view data, Sink &sink)
{
    const char *p = data.data();
    const char *end = p + data.size();
    m_passFrom = p;
    while (p < end) {
        if (m_state == State::SkipSequence) {
            p = skipSequence(p, end);
            m_passFrom = p;
            continue;
        }
        if (m_state == State::SkipString) {
            p = skipString(p, end);
            if (!p)
                return;
            m_passFrom = p;
            continue;
        }
        const char *esc = ground(p, end, sink);
        if (esc == end)
            break;
        p = sequence(esc, end, sink);
        if (!p)
            return;
    }
    if (m_state != State::Ground) {
        m_passFrom = end;
        return;
    }
    // A UTF-8 character cut by the write waits for the rest of it.
    const char *cut = cutCharacter(m_passFrom, end);
    flush(cut, sink);
    hold(cut, end);
}

const char *TermScanner::ground(const char *p, const char *end, Sink &sink)
{
    // One pass over the bytes: text runs up to the next control, which may be the escape.
    while (p < end) {
        const char *run = p;
        for (; run < end && !isText(*run); ++run) {
            switch (*run) {
            case kEsc: return run;
            case 0x0E:
            case 0x0F:
                flush(run, sink);
                m_passFrom = run + 1;
                sink.escape(std::string_view(run, 1));
                break;
            case '\r':
            case '\n':
                flush(run, sink);
                if (sink.lineBreak(*run))
                    m_passFrom = run + 1;
                break;
            default: break;
            }
        }
        p = textEnd(run, end);
        // A UTF-8 character cut by the end of the data waits for the rest of it.
        const char *runEnd = p == end ? cutCharacter(run, p) : p;
        if (runEnd > run) {
            flush(run, sink);
            if (sink.text(std::string_view(run, size_t(runEnd - run))))
                m_passFrom = runEnd;
        }
    }
    return end;
}

const char *TermScanner::sequence(const char *esc, const char *end, Sink &sink)
{
    if (esc + 1 == end) {
        flush(esc, sink);
        hold(esc, end);
        return nullptr;
    }
    const char kind = esc[1];
    if (kind == '[') {
        return csi(esc, end, sink);
    }
    if (kind == ']' || kind == 'P')
        return string(esc, end, sink);
    if (kind == '_' || kind == '^' || kind == 'X') {
        // APC, PM and SOS strings mean nothing here; libvterm would print them.
        flush(esc, sink);
        m_state = State::SkipString;
        return esc + 2;
    }
    if (isIntermediate(kind)) {
        const char *q = esc + 1;
        while (q < end && isIntermediate(*q))
            ++q;
        if (q < end && static_cast<unsigned char>(*q) < 0x20) {
            // Cut short by a control or a new escape: libvterm must not see the start of it.
            flush(esc, sink);
            m_passFrom = q;
            return q;
        }
        if (q<end &&static_cast<unsigned char>(*q)> 0x7E) {
            // Not a final byte: libvterm would stay inside the escape and read what follows as
            // part of it; the escape and that byte are dropped, as inside a control sequence.
            flush(esc, sink);
            m_passFrom = q + 1;
            return q + 1;
        }
        if (q < end && (q - esc > 3 || *q == '[' || *q == ']' || *q == 'P')) {
            // No escape has more than two intermediates; libvterm takes one with many of
            // them, or one ending like the start of a control sequence or string, for that.
            flush(esc, sink);
            m_passFrom = q + 1;
            return q + 1;
        }
        if (q < end) {
            flush(esc, sink);
            m_passFrom = q + 1;
            sink.escape(std::string_view(esc, size_t(q + 1 - esc)));
            return q + 1;
        }
        flush(esc, sink);
        if (size_t(end - esc) <= kMaxSequence)
            hold(esc, end);
        m_passFrom = end;
        return nullptr;
    }
    if ((static_cast<unsigned char>(kind) < 0x20 && !cancels(kind)) || static_cast<unsigned char>(kind) >= 0x80) {
        // libvterm runs a control met inside an escape and goes on with the escape, so the
        // escape would join bytes not read here as one; and it would read a UTF-8 character
        // after it apart: the escape is dropped instead.
        flush(esc, sink);
        m_passFrom = esc + 1;
        return esc + 1;
    }
    if (kind == kEsc) {
        // The second escape starts over; the first must not be left waiting in libvterm.
        flush(esc, sink);
        m_passFrom = esc + 1;
        return esc + 1;
    }
    flush(esc, sink);
    m_passFrom = esc + 2;
    sink.escape(std::string_view(esc, 2));
    return esc + 2;
}

const char *TermScanner::csi(const char *esc, const char *end, Sink &sink)
{
    TermCsi csi;
    enum { Leader, Params, Intermediates } phase = Leader;
    int separators = 0;
    int value = TermCsi::kMissing;
    bool controls = false;
    // How many of "<=>?" lead the parameters: a sequence led by more than one is none libvterm knows.
    int leaders = 0;
    const char *q = esc + 2;
    // libvterm runs controls met inside a sequence as they come; so does this, before the
    // sequence, which then reaches libvterm whole or not at all.
    auto runControls = [&](const char *upto) {
        if (!controls)
            return;
        flush(esc, sink);
        std::string ran;
        m_sequence.clear();
        for (const char *b = esc; b < upto; ++b)
            (static_cast<unsigned char>(*b) < 0x20 && b != esc ? ran : m_sequence).push_back(*b);
        sink.pass(ran);
        m_passFrom = upto;
        controls = false;
    };
    auto drop = [&](const char *resume) {
        runControls(resume);
        flush(esc, sink);
        m_passFrom = std::max(m_passFrom, resume);
        return resume;
    };
    // Parameters are digits and separators, nearly always: those take a loop of their own.
    const char *const paramsEnd = std::min(end, esc + kMaxSequence + 1);
    for (;; ++q) {
        if (phase != Intermediates) {
            for (; q < paramsEnd; ++q) {
                const char c = *q;
                if (c >= '0' && c <= '9') {
                    value = std::min((value == TermCsi::kMissing ? 0 : value) * 10 + (c - '0'), TermCsi::kMaxValue);
                } else if (c == ';' || c == ':') {
                    if (separators < TermCsi::kMaxParams) {
                        csi.params[size_t(separators)] = value;
                        csi.more[size_t(separators)] = c == ':';
                    }
                    csi.subParams |= c == ':';
                    ++separators;
                    value = TermCsi::kMissing;
                } else {
                    break;
                }
                phase = Params;
            }
        }
        if (size_t(q - esc) > kMaxSequence) {
            flush(esc, sink);
            m_state = State::SkipSequence;
            return q;
        }
        if (q == end) {
            flush(esc, sink);
            hold(esc, end);
            return nullptr;
        }
        const auto c = static_cast<unsigned char>(*q);
        if (isFinal(c))
            break;
        if (cancels(char(c)))
            return drop(c == kEsc ? q : q + 1);
        if (c < 0x20) {
            controls = true;
            continue;
        }
        if (c > 0x7E)
            return drop(q + 1); // libvterm gives up on the sequence and swallows the byte
        if (phase == Leader && c >= 0x3C && c <= 0x3F) {
            if (leaders++ == 0)
                csi.leader = char(c);
            continue;
        }
        // Past the parameters, which the loop above took.
        phase = Intermediates;
        if (!isIntermediate(c))
            return drop(q + 1); // a parameter byte after an intermediate: libvterm drops both
        csi.intermediate = char(c);
    }
    const char *after = q + 1;
    // libvterm writes one parameter past its array for every separator beyond its limit.
    if (separators >= TermCsi::kMaxParams || leaders > 1)
        return drop(after);
    csi.params[size_t(separators)] = value;
    csi.more[size_t(separators)] = false;
    csi.count = separators + 1;
    csi.final = *q;
    csi.bytes = std::string_view(esc, size_t(after - esc));

    const bool rebuilt = controls;
    if (rebuilt) {
        runControls(after);
        csi.bytes = m_sequence;
    }
    flush(esc, sink);
    switch (sink.control(csi)) {
    case Action::Pass:
        if (rebuilt)
            sink.pass(csi.bytes);
        return after;
    case Action::Drop: return drop(after);
    case Action::Handled: m_passFrom = after; return after;
    }
    return after;
}

const char *TermScanner::string(const char *esc, const char *end, Sink &sink)
{
    const char *q = esc + 2;
    while (q < end && *q != 0x07 && !cancels(*q))
        ++q;
    const bool complete = q < end && (*q != kEsc || q + 1 < end);
    if (!complete) {
        flush(esc, sink);
        if (size_t(end - esc) <= kMaxString) {
            hold(esc, end);
            return nullptr;
        }
        m_state = State::SkipString;
        return end;
    }
    // Ended by BEL, CAN, SUB or ST; an ESC starting anything else ends it and is read next.
    const char *after = *q != kEsc ? q + 1 : q[1] == '\\' ? q + 2 : q;
    if (after == q) {
        // libvterm drops the string there and reads the escape on, which may be left out or
        // changed here: it never sees the string, only the controls in it, which it runs.
        flush(esc, sink);
        for (const char *c = esc + 2; c < q; ++c) {
            if (*c == 0x0E || *c == 0x0F)
                sink.escape(std::string_view(c, 1));
            else if (static_cast<unsigned char>(*c) < 0x20)
                sink.pass(std::string_view(c, 1));
        }
        m_passFrom = q;
        return q;
    }
    if (size_t(after - esc) > kMaxString) {
        flush(esc, sink);
        m_passFrom = after;
    }
    return after;
}

const char *TermScanner::skipSequence(const char *from, const char *end)
{
    for (const char *q = from; q < end; ++q) {
        if (isFinal(static_cast<unsigned char>(*q)) || cancels(*q)) {
            m_state = State::Ground;
            return *q == kEsc ? q : q + 1;
        }
    }
    return end;
}

const char *TermScanner::skipString(const char *from, const char *end)
{
    for (const char *q = from; q < end; ++q) {
        if (!cancels(*q))
            continue;
        if (*q != kEsc) {
            m_state = State::Ground;
            return q + 1;
        }
        if (q + 1 == end) {
            hold(q, end);
            return nullptr;
        }
        m_state = State::Ground;
        return q[1] == '\\' ? q + 2 : q;
    }
    return end;
}

void TermScanner::hold(const char *from, const char *end)
{
    m_held.assign(from, end);
    m_passFrom = end;
}

} // namespace corvane::platform
