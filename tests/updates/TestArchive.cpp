#include "TestArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace corvane::test {

QByteArray makeArchive(const QList<ArchiveMember> &members)
{
    QByteArray buffer(1 << 20, '\0');
    size_t used = 0;
    const std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
    archive_write_add_filter_gzip(writer.get());
    archive_write_set_format_pax_restricted(writer.get());
    archive_write_open_memory(writer.get(), buffer.data(), size_t(buffer.size()), &used);
    for (const ArchiveMember &member : members) {
        const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                                  archive_entry_free);
        archive_entry_set_pathname(entry.get(), member.path.toUtf8().constData());
        archive_entry_set_perm(entry.get(), member.mode);
        if (member.linkTo.isEmpty()) {
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_size(entry.get(), member.data.size());
        } else {
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_symlink(entry.get(), member.linkTo.toUtf8().constData());
        }
        archive_write_header(writer.get(), entry.get());
        archive_write_data(writer.get(), member.data.constData(), size_t(member.data.size()));
    }
    archive_write_close(writer.get());
    buffer.truncate(qsizetype(used));
    return buffer;
}

QByteArray buildAnswering(const QString &version, const QByteArray &otherwise)
{
    return "#!/bin/sh\nif [ \"$1\" = --version ]; then echo 'Corvane " + version.toUtf8() + " (prueba)'; exit 0; fi\n"
        + otherwise;
}

QByteArray releaseArchive(const QString &version)
{
    return makeArchive({
        {QStringLiteral("corvane"), buildAnswering(version)},
        {QStringLiteral("corvane-runner"), "#!/bin/sh\n"},
        {QStringLiteral("corvane.desktop"), "[Desktop Entry]\nName=Corvane\nExec=corvane\n", 0644},
    });
}

} // namespace corvane::test
