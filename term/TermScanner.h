#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::platform {

// One complete control sequence (ESC [ ... final), as the scanner read it.
struct TermCsi {
    // libvterm 0.1.4 holds this many parameters; more overflow its buffer.
    static constexpr int kMaxParams = 16;
    static constexpr int kMissing = -1;

    std::string_view bytes; // the whole sequence, ESC included
    char leader = 0; // the first of "<=>?" before the parameters, or 0
    char intermediate = 0; // the last byte in 0x20-0x2F before the final, or 0
    char final = 0;
    int count = 0; // parameters, missing ones included: "1;;3" has 3
    // The first `count` of these hold something; the rest is left unset, since clearing them
    // for every sequence costs more than reading one.
    std::array<int, kMaxParams> params; // kMissing where empty, capped at kMaxValue
    // The parameter is followed by ':' rather than ';': its sub-parameters come next.
    std::array<bool, kMaxParams> more;
    // Some parameter has sub-parameters: one of `more` is set.
    bool subParams = false;

    static constexpr int kMaxValue = 65535;
    int param(int i, int fallback) const { return i < count && params[i] != kMissing ? params[i] : fallback; }
};

// Follows the escape-sequence state of terminal output in front of libvterm, so that what
// libvterm cannot take safely never reaches it and what it gets wrong is handed to the engine.
// Sequences and UTF-8 characters cut by a write are held until the rest arrives; bytes that
// are plain for libvterm are passed on in as few writes as possible.
class TermScanner {
public:
    // An OSC or DCS string longer than this is dropped: holding it any longer costs memory,
    // and libvterm would drop it anyway once a write cut it.
    static constexpr size_t kMaxString = size_t(1) << 20;
    // A control sequence longer than this is dropped.
    static constexpr size_t kMaxSequence = 256;

    enum class Action { Pass, Drop, Handled };

    class Sink {
    public:
        // Bytes for libvterm as they are, in one write.
        virtual void pass(std::string_view bytes) = 0;
        // Printable text met in the ground state: ASCII and UTF-8 (or bytes that are not UTF-8),
        // never ending in a character the end of the data cut; false leaves it to pass().
        virtual bool text(std::string_view run) = 0;
        // A carriage return or line feed met in the ground state; false leaves it to pass().
        virtual bool lineBreak(char control) = 0;
        // A control sequence, after everything before it was passed on: the sink handles it in
        // its place, or has it passed on or dropped.
        virtual Action control(const TermCsi &csi) = 0;
        // An escape (ESC, intermediates, final) or a shift (SO, SI), for the sink to pass on
        // (or leave out) and follow.
        virtual void escape(std::string_view sequence) = 0;

    protected:
        ~Sink() = default;
    };

    void feed(std::string_view data, Sink &sink);
    // Forgets held bytes and any sequence being skipped.
    void reset();

private:
    enum class State { Ground, SkipSequence, SkipString };

    void scan(std::string_view data, Sink &sink);
    // Returns the escape that ends the ground state, or `end`.
    const char *ground(const char *from, const char *end, Sink &sink);
    // Each returns where scanning goes on, or nullptr when the rest of the data is held.
    const char *sequence(const char *esc, const char *end, Sink &sink);
    const char *csi(const char *esc, const char *end, Sink &sink);
    const char *string(const char *esc, const char *end, Sink &sink);
    const char *skipSequence(const char *from, const char *end);
    const char *skipString(const char *from, const char *end);
    // Nearly always there is nothing to pass: that much is inline.
    void flush(const char *upto, Sink &sink)
    {
        if (upto <= m_passFrom)
            return;
        sink.pass(std::string_view(m_passFrom, size_t(upto - m_passFrom)));
        m_passFrom = upto;
    }
    void hold(const char *from, const char *end);

    State m_state = State::Ground;
    std::string m_held;
    // Bytes since the last flush that go to libvterm unchanged.
    const char *m_passFrom = nullptr;
    // The held bytes with the new ones after them.
    std::string m_scratch;
    // The data without NUL and DEL, when it had any.
    std::string m_clean;
    // A sequence without the controls found inside it.
    std::string m_sequence;
};

} // namespace corvane::platform
