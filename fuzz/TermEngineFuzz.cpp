// Random program output fed to the terminal engine in chunks, with resizes between them.
#include "TermEngineRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    corvane::platform::TermEngine engine(24, 80);
    engine.output = [](const QByteArray &) {};
    corvane::fuzz::feedRecords(engine, data, size);
    // Reading the screen back touches every line the model holds.
    const auto &screen = engine.screen();
    for (int line = 0; line < screen.buffer().lineCount(); ++line)
        (void)screen.lineText(line);
    return 0;
}
