/*
 * Builds terminal output from random pieces, asking a writer for one after another until the
 * wanted number of lines is reached; each piece appends its text and escape sequences to one
 * string. All choices draw from one seeded engine, so adding, dropping or moving a draw changes
 * the bytes that follow. The line count a piece returns must match the line ends it writes, or the
 * total comes out wrong.
 */
#include "AgentStyleOutput.h"

#include <algorithm>
#include <array>
#include <random>
#include <string_view>

namespace corvane::bench {

namespace {

// A word and the columns it takes.
struct Word {
    std::string_view text;
    // Given by hand, since text.size() counts bytes: 漢字 is six bytes but four columns.
    int width;
};

// Combining marks take no column. The last literal is split so that its b is not read as another
// digit of the hex escape.
constexpr std::array kWords{
    Word{"src/store/Store.cpp", 19},
    Word{"compiling", 9},
    Word{"error:", 6},
    Word{"warning:", 8},
    Word{"return", 6},
    Word{"const", 5},
    Word{"auto", 4},
    Word{"std::vector<int>", 16},
    Word{"=", 1},
    Word{"{", 1},
    Word{"}", 1},
    Word{"tests", 5},
    Word{"passed", 6},
    Word{"función", 7},
    Word{"añadir", 6},
    Word{"naïve", 5},
    Word{"✓", 1},
    Word{"✗", 1},
    Word{"→", 1},
    Word{"…", 1},
    Word{"漢字", 4},
    Word{"日本語", 6},
    Word{"한국어", 6},
    Word{"e\xcc\x81t\xc3\xa9", 3}, // a combining acute accent beside a precomposed one
    Word{"a\xcc\x8a"
         "b",
         2},
};

class Writer {
public:
    // At least 20 columns keep the widths derived below positive: a box then has 18 inside and a
    // progress bar 8.
    Writer(int cols, uint32_t seed) : m_cols(std::max(cols, 20)), m_random(seed) {}

    std::string take() { return std::move(m_out); }

    // Writes one piece starting at line `index`, at most `room` lines; returns its lines.
    int piece(int index, int room)
    {
        const int kind = pick(100);
        if (index % 400 == 399)
            altScreenRedraw();
        else if (kind < 30)
            plain();
        else if (kind < 60)
            coloured();
        else if (kind < 70 && room >= 3)
            return box();
        else if (kind < 80)
            progress();
        else if (kind < 90)
            cursorMoves();
        else
            wideAndCombining();
        return 1;
    }

private:
    // A plain remainder, because the engine's sequence is fixed by the standard while its
    // distributions may differ between libraries. `n` must be above zero.
    int pick(int n) { return int(m_random() % uint32_t(n)); }

    // Words up to `room` columns, separated by spaces, each through `decorate`.
    template <typename Decorate>
    int words(int room, Decorate decorate)
    {
        int used = 0;
        while (true) {
            const Word &word = kWords[size_t(pick(int(kWords.size())))];
            const int extra = used == 0 ? 0 : 1;
            // The first word that does not fit ends the line: with room 10, "compiling" takes 9
            // and "=" would need 2 more, so 9 is returned. The result may be 0.
            if (used + extra + word.width > room)
                return used;
            if (extra)
                m_out += ' ';
            decorate(word);
            used += extra + word.width;
        }
    }
    int words(int room)
    {
        return words(room, [&](const Word &word) { m_out += word.text; });
    }
    void end() { m_out += "\r\n"; }
    void number(int n) { m_out += std::to_string(n); }

    void plain()
    {
        words(pick(m_cols) + 1);
        end();
    }

    void coloured()
    {
        words(m_cols - 1, [&](const Word &word) {
            switch (pick(5)) {
            case 0:
                m_out += "\x1b[3";
                number(pick(8));
                m_out += 'm';
                break;
            case 1:
                m_out += "\x1b[1;9";
                number(pick(8));
                m_out += 'm';
                break;
            case 2:
                m_out += "\x1b[38;5;";
                number(pick(256));
                m_out += 'm';
                break;
            case 3:
                m_out += "\x1b[38;2;";
                number(pick(256));
                m_out += ';';
                number(pick(256));
                m_out += ';';
                number(pick(256));
                m_out += ";48;2;20;24;30m";
                break;
            default: m_out += "\x1b[2;3m"; break;
            }
            m_out += word.text;
            m_out += "\x1b[0m";
        });
        end();
    }

    int box()
    {
        const int inner = m_cols - 2;
        m_out += "\x1b[36m╭";
        for (int i = 0; i < inner; ++i)
            m_out += "─";
        m_out += "╮\r\n│\x1b[0m ";
        const int used = words(inner - 2);
        // Pads to the right border: with 18 inside and 12 used, one leading space, 12 and 5 make
        // 18.
        m_out.append(size_t(inner - 1 - used), ' ');
        m_out += "\x1b[36m│\r\n╰";
        for (int i = 0; i < inner; ++i)
            m_out += "─";
        m_out += "╯\x1b[0m\r\n";
        return 3;
    }

    void progress()
    {
        // Brackets, space and "100%" add 7 columns to the bar, so the line stays within the width.
        const int bar = std::min(40, m_cols - 12);
        // The step is drawn anew each round, 10 to 39, so 100 may never be shown. Every redraw
        // starts with "\r" and the whole counts as one line.
        for (int percent = 0; percent <= 100; percent += 10 + pick(30)) {
            m_out += "\r\x1b[32m[";
            const int done = bar * percent / 100;
            for (int i = 0; i < bar; ++i)
                m_out += i < done ? "█" : "░";
            m_out += "]\x1b[0m ";
            number(percent);
            m_out += "%\x1b[K";
        }
        m_out += "\r\x1b[2K✓ done";
        end();
    }

    void cursorMoves()
    {
        // A spinner line rewritten in place, then a status word placed by column.
        m_out += "⠋ working";
        // The spinner text is nine columns wide, so moving back nine returns to its start.
        m_out += "\x1b[9D⠙ working\x1b[";
        number(pick(m_cols / 2) + 1);
        m_out += "G\x1b[1mstatus\x1b[22m\x1b[1A\x1b[1B\r";
        words(m_cols / 3);
        end();
    }

    void wideAndCombining()
    {
        words(m_cols - 1, [&](const Word &word) {
            // The width is the whole word's, so "compiling" is coloured as well as 漢字.
            m_out += word.width > 3 ? "\x1b[35m" : "";
            m_out += word.text;
            m_out += word.width > 3 ? "\x1b[39m" : "";
        });
        end();
    }

    void altScreenRedraw()
    {
        m_out += "\x1b[?1049h\x1b[H\x1b[2J";
        for (int row = 1; row <= 12; ++row) {
            m_out += "\x1b[";
            number(row);
            m_out += ";1H\x1b[48;5;236m";
            words(m_cols - 1);
            // Erased before the reset, so the rest of the row takes the grey background too.
            m_out += "\x1b[K\x1b[0m";
        }
        m_out += "\x1b[?1049l";
        // The rows above are placed by position without line ends; this writes the one line the
        // piece counts for.
        plain();
    }

    int m_cols;
    std::mt19937 m_random;
    std::string m_out;
};

} // namespace

std::string agentStyleOutput(int lines, int cols, uint32_t seed)
{
    Writer writer(cols, seed);
    // Ends exactly at `lines`, since a box needs room for three and other pieces take one.
    for (int written = 0; written < lines;)
        written += writer.piece(written, lines - written);
    return writer.take();
}

} // namespace corvane::bench
