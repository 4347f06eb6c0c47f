// Reading a 1 MB agent message into Markdown blocks, and each block's inline markup, as the
// peek does before it draws.
#include "overview/Markdown.h"

#include <benchmark/benchmark.h>

using namespace corvane;

namespace {

// About 1 MB of a typical reply: headings, paragraphs with inline marks and links, lists,
// quotes, fenced code and tables, repeated.
QString largeMessage()
{
    const QString piece = QStringLiteral(
        "## Resumen del cambio\n\nRevisé **el módulo de pagos** y corregí el _cálculo_ del IVA; ver "
        "[la guía](https://ejemplo.es/guia) y `pagos.cpp`.\nLa segunda línea sigue el párrafo.\r\n\r\n"
        "- [x] Pruebas unitarias\n- [ ] Pruebas de integración\n1. Primero `make`\n2) Después `make test`\n"
        "> Ojo con los redondeos\n\n```cpp\nint total(int a, int b) {\n    return a + b;\n}\n```\n\n"
        "| Archivo | Líneas |\n|---|--:|\n| pagos.cpp | 120 |\n| iva.cpp | 48 |\n\n---\n");
    QString text;
    while (text.toUtf8().size() < 1'000'000)
        text += piece;
    return text;
}

void markdownBlocksOfAMegabyte(benchmark::State &state)
{
    const QString text = largeMessage();
    for (auto _ : state)
        benchmark::DoNotOptimize(markdownBlocks(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.toUtf8().size());
}
BENCHMARK(markdownBlocksOfAMegabyte)->Unit(benchmark::kMillisecond);

void markdownWithInlineOfAMegabyte(benchmark::State &state)
{
    const QString text = largeMessage();
    for (auto _ : state) {
        for (const MarkdownBlock &block : markdownBlocks(text))
            benchmark::DoNotOptimize(markdownInline(block.text));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.toUtf8().size());
}
BENCHMARK(markdownWithInlineOfAMegabyte)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
