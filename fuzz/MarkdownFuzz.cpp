// Any message an agent writes: the block reader and the inline reader must never crash,
// and no link they keep may lead anywhere but http or https.
#include "overview/Markdown.h"

#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace corvane;

namespace {

void checkInline(const QString &text)
{
    for (const InlineRun &run : markdownInline(text)) {
        const QString scheme = QUrl(run.link).scheme().toLower();
        if (!run.link.isEmpty() && scheme != u"http" && scheme != u"https")
            std::abort();
        if (run.text.isEmpty())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const MarkdownBlock &block : markdownBlocks(text)) {
        if (block.kind == MarkdownBlock::Kind::code)
            continue;
        checkInline(block.text);
        for (const QStringList &row : block.rows)
            for (const QString &cell : row)
                checkInline(cell);
    }
    checkInline(text);
    return 0;
}
