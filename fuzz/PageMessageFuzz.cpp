// A conversation page posts whatever its script builds: any text reads as a message or as
// nothing, and what is read keeps the promises the card relies on.
#include "card/PageMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace corvane::PageMessage;
    const std::optional<Message> message = parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)),
                                                 QStringLiteral("a1"));
    if (!message)
        return 0;
    auto usable = [](const std::optional<QString> &text) {
        return !text || (!text->isEmpty() && *text == text->trimmed() && text->size() <= kMaxText);
    };
    if (const auto *agent = std::get_if<NewAgent>(&*message); agent && !(usable(agent->prompt) && usable(agent->name)))
        std::abort();
    if (const auto *offer = std::get_if<Suggestion>(&*message);
        offer && offer->offer.permissionMode == QLatin1String("bypassPermissions"))
        std::abort();
    if (const auto *save = std::get_if<Save>(&*message); save && save->name.size() > kMaxText)
        std::abort();
    return 0;
}
