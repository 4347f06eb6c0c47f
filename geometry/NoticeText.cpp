#include "NoticeText.h"

namespace boardkit {

NoticeText::Summary NoticeText::summary(const std::optional<std::string> &markdown, int)
{
    return {markdown.value_or(std::string()), std::nullopt};
}

} // namespace boardkit
