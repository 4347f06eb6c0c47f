// Every text rule takes whatever an agent or the runner sends: Markdown replies, commands,
// failure texts, tool names, paths and URLs, as arbitrary bytes (not always UTF-8).
#include "NoticeText.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

std::optional<std::string> maybeText(FuzzedDataProvider &input)
{
    if (!input.ConsumeBool())
        return std::nullopt;
    return input.ConsumeRandomLengthString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using boardkit::NoticeText;
    FuzzedDataProvider input(data, size);
    // Limits come from the interface, never from outside; below 1 is covered too.
    const int limit = input.ConsumeIntegralInRange(-2, 300);
    switch (input.ConsumeIntegralInRange(0, 5)) {
    case 0: (void)NoticeText::summary(maybeText(input), limit); break;
    case 1: (void)NoticeText::command(maybeText(input), limit); break;
    case 2: (void)NoticeText::cut(input.ConsumeRemainingBytesAsString(), limit); break;
    case 3: (void)NoticeText::duration(input.ConsumeFloatingPoint<double>()); break;
    case 4: (void)NoticeText::retries(NoticeText::cause(maybeText(input))); break;
    case 5: {
        const std::string tool = input.ConsumeRandomLengthString();
        const auto path = maybeText(input);
        const auto url = maybeText(input);
        (void)NoticeText::ask(tool, path, url);
        (void)NoticeText::fileName(path);
        break;
    }
    }
    return 0;
}
