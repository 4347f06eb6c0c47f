// Random program output fed to two terminal engines, one writing text straight into its screen
// and one leaving all of it to libvterm: after every chunk both show the same cells, lines,
// wraps and cursor, and have answered the same.
#include "TermEngineRecords.h"

#include <cstdlib>

namespace {

using corvane::platform::TermEngine;

bool sameRows(const TermEngine &a, const TermEngine &b)
{
    const auto &x = a.screen().buffer();
    const auto &y = b.screen().buffer();
    if (a.screen().cursor() != b.screen().cursor() || x.lineCount() != y.lineCount() || x.rows() != y.rows())
        return false;
    for (int r = 0; r < x.rows(); ++r) {
        const auto &p = x.row(r);
        const auto &q = y.row(r);
        if (p.wrapped != q.wrapped || p.cells.size() != q.cells.size())
            return false;
        for (size_t c = 0; c < p.cells.size(); ++c)
            if (p.cells[c].ch != q.cells[c].ch || p.cells[c].width != q.cells[c].width
                || !p.cells[c].sameLook(q.cells[c]))
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TermEngine fast(24, 80);
    TermEngine slow(24, 80);
    slow.setFastText(false);
    QByteArray fastAnswers;
    QByteArray slowAnswers;
    fast.output = [&](const QByteArray &bytes) { fastAnswers += bytes; };
    slow.output = [&](const QByteArray &bytes) { slowAnswers += bytes; };
    // Record by record, so that a difference is caught where it starts.
    size_t at = 0;
    while (at < size) {
        corvane::fuzz::feedRecord(slow, data, size, at);
        at = corvane::fuzz::feedRecord(fast, data, size, at);
        if (!sameRows(fast, slow) || fastAnswers != slowAnswers)
            std::abort();
    }
    for (int line = 0; line < fast.screen().buffer().lineCount(); ++line)
        if (fast.screen().lineText(line) != slow.screen().lineText(line)
            || fast.screen().buffer().wrapped(line) != slow.screen().buffer().wrapped(line))
            std::abort();
    return 0;
}
