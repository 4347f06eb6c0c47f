#include "overview/Folding.h"

#include <array>

namespace corvane {

namespace {

QString foldedSlowly(const QString &text)
{
    // Decomposing puts every accent in a combining mark of its own, which is then dropped.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    }
    return out.toCaseFolded();
}

// Latin-1 characters, nearly all the text searched here, fold through a table made once by
// the general rule: a search folds every agent's name on each keystroke.
const std::array<QString, 256> &latin1Table()
{
    static const std::array<QString, 256> table = [] {
        std::array<QString, 256> folds;
        for (char16_t c = 0; c < 256; ++c)
            folds[c] = foldedSlowly(QString(QChar(c)));
        return folds;
    }();
    return table;
}

} // namespace

QString folded(const QString &text)
{
    const auto &table = latin1Table();
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 128)
            out.append(u >= u'A' && u <= u'Z' ? QChar(u + 32) : c);
        else if (u < 256)
            out.append(table[u]);
        else
            return foldedSlowly(text);
    }
    return out;
}

} // namespace corvane
