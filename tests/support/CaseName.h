#pragma once

#include <cctype>
#include <sstream>
#include <string>

namespace corvane::test {

// The name of one case of a parametrised test, made of `parts` as a stream prints them with
// every character but ASCII letters and digits turned to '_'. Without a name a case is known
// by its number alone.
template <typename... Parts>
std::string caseName(const Parts &...parts)
{
    std::ostringstream words;
    (words << ... << parts);
    std::string name = words.str();
    for (char &c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

} // namespace corvane::test
