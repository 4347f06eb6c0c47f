#include "term/TermUtf8.h"

namespace corvane::platform::TermUtf8 {

bool isValid(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t length = decode(bytes.substr(i)).second;
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

bool endsInsideCharacter(std::string_view run)
{
    const auto lastByte = static_cast<unsigned char>(run.back());
    if (lastByte < 0x80)
        return false;
    size_t from = run.size() - 1;
    while (from > 0 && run.size() - from < 4 && (static_cast<unsigned char>(run[from]) & 0xC0) == 0x80)
        --from;
    return decode(run.substr(from)).second != run.size() - from;
}

size_t knownLength(std::string_view bytes)
{
    const auto [c, length] = decode(bytes);
    return length && knownWidth(c) ? length : 0;
}

void append(std::string &out, char32_t c)
{
    const auto byte = [&](uint32_t b) { out += static_cast<char>(b); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | c >> 6);
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | c >> 12);
        byte(0x80 | (c >> 6 & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | (c >> 18 & 0x07));
        byte(0x80 | (c >> 12 & 0x3F));
        byte(0x80 | (c >> 6 & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
}

} // namespace corvane::platform::TermUtf8
