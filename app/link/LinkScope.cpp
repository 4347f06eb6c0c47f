/*
 * Ends the scope once, setting the flag before the signal so that slots already see it ended.
 */
#include "link/LinkScope.h"

namespace corvane {

void LinkScope::end()
{
    if (m_ended)
        return;
    m_ended = true;
    emit ended();
}

} // namespace corvane
