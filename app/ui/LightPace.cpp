#include "ui/LightPace.h"

namespace corvane {

bool LightPace::due()
{
    if (m_since.isValid() && m_since.elapsed() < frameMs)
        return false;
    m_since.start();
    return true;
}

} // namespace corvane
