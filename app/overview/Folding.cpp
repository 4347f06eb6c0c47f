#include "overview/Folding.h"

namespace corvane {

QString folded(const QString &text)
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

} // namespace corvane
