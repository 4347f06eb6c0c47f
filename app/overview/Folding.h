#pragma once

#include <QString>

namespace corvane {

// The text with case and diacritics taken out, the same in every locale: 'Conversación'
// and 'CONVERSACION' fold alike. Searches compare folded needles with folded haystacks.
QString folded(const QString &text);

} // namespace corvane
