// Any typed text, read against a small board: mentions, completion and the query test
// must never crash, and their answers must agree with one another.
#include "overview/PaletteText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace corvane;

namespace {

Snapshot board()
{
    Snapshot s;
    for (const char *name : {"backend", "Web App", "josé"}) {
        Project p;
        p.id = QString::fromUtf8(name);
        p.name = p.id;
        s.projects.append(p);
    }
    const std::pair<const char *, Status> agents[]{
        {"ana", Status::ready}, {"web app", Status::working}, {"Ñandú", Status::needsYou}, {"old", Status::stopped}};
    for (const auto &[name, status] : agents) {
        Agent a;
        a.id = a.name = QString::fromUtf8(name);
        a.projectId = QStringLiteral("backend");
        a.status = status;
        s.agents.append(a);
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const Snapshot snapshot = board();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const PaletteText read(text, snapshot, QStringLiteral("ana"));

    const QStringList suggestions = read.suggestions();
    if (suggestions.size() > 6 || (!suggestions.isEmpty() && !read.fragment()))
        std::abort();
    for (const QString &name : suggestions) {
        // A completed mention is finished: nothing is left being typed.
        if (PaletteText(read.completed(name), snapshot, std::nullopt).fragment())
            std::abort();
    }
    read.mentionedProjects();
    read.recipients();
    if (read.order().startsWith(u'@'))
        std::abort();
    read.matches(text);
    read.matches(QStringLiteral("Conversación nueva"));
    PaletteText(QStringLiteral("act"), snapshot, std::nullopt).matches(text);
    return 0;
}
