# corvane_bytes_source(<output.cpp> <function> <hex>)
# Writes a C++ source that defines `QByteArray corvane::<function>()`, returning the bytes given
# as hexadecimal digits (as `file(READ … HEX)` and `string(HEX …)` give them). Spelled out one
# character literal each, any content fits: line breaks, quotes, backslashes, a raw string's
# closing delimiter or a zero byte, which a string literal in a generated macro cannot all take.
# The file is rewritten only when its content changes.
function(corvane_bytes_source output function hex)
  string(REGEX REPLACE "([0-9a-fA-F][0-9a-fA-F])" "'\\\\x\\1', " characters "${hex}")
  file(CONFIGURE OUTPUT ${output} @ONLY CONTENT "// Made by CMake; the bytes are spelled one character each so that any content fits.
#include <QByteArray>

namespace corvane {

QByteArray @function@()
{
    static constexpr char bytes[] = {@characters@'\\0'};
    return QByteArray(bytes, qsizetype(sizeof bytes) - 1);
}

} // namespace corvane
")
endfunction()
