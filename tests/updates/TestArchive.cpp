/*
 * Builds release archives in memory for the update tests. The members are first written as a plain
 * tar, those marked as hard links are then patched in its raw bytes, and only the result is
 * gzipped. The order matters, since headers can't be edited in place once compressed.
 */
#include "TestArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstring>
#include <memory>

#include <unistd.h>

namespace corvane::test {

namespace {

using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

// An archive in libarchive's `format`, gzipped or not, holding what `entries` writes into it.
template <typename Entries>
QByteArray written(int (*format)(archive *), bool gzip, const Entries &entries)
{
    // The writer fills this fixed 1 MiB buffer and can't grow it, so an archive must fit in it,
    // both as plain tar and gzipped.
    QByteArray buffer(1 << 20, '\0');
    size_t used = 0;
    const Writer writer(archive_write_new(), archive_write_free);
    if (gzip)
        archive_write_add_filter_gzip(writer.get());
    format(writer.get());
    archive_write_open_memory(writer.get(), buffer.data(), size_t(buffer.size()), &used);
    entries(writer.get());
    // Closing flushes the last blocks and the gzip trailer, so `used` is final only after it.
    archive_write_close(writer.get());
    buffer.truncate(qsizetype(used));
    return buffer;
}

// Turns the tar header of the regular member at `path` into a hard link to `target` that keeps
// its data: libarchive writes every hard link empty, but tar readers take data after one too.
void makeHardLink(QByteArray &tar, const QByteArray &path, const QByteArray &target)
{
    // Walks the tar header by header; a header that starts with a zero byte marks the end of the
    // archive.
    for (qsizetype at = 0; at + 512 <= tar.size() && tar[at] != '\0';) {
        char *header = tar.data() + at;
        // A tar header keeps the size at offset 124 as 11 octal digits.
        const qsizetype size = QByteArray(header + 124, 11).toLongLong(nullptr, 8);
        if (QByteArray(header, qstrnlen(header, 100)) == path && header[156] == '0') {
            header[156] = '1';
            std::strncpy(header + 157, target.constData(), 100);
            // The checksum is the sum of all 512 header bytes with its own field read as eight
            // spaces, so it is blanked before summing. Without a new sum, readers would reject the
            // changed header.
            std::memset(header + 148, ' ', 8);
            unsigned sum = 0;
            for (int i = 0; i < 512; ++i)
                sum += static_cast<unsigned char>(header[i]);
            std::snprintf(header + 148, 8, "%06o", sum);
            return;
        }
        // Data is padded to whole 512-byte blocks: a 10-byte member takes 512 + 512 = 1024 bytes,
        // an empty one just its 512-byte header.
        at += 512 + (size + 511) / 512 * 512;
    }
}

} // namespace

QByteArray makeArchive(const QList<ArchiveMember> &members)
{
    QByteArray tar = written(archive_write_set_format_pax_restricted, false, [&](archive *writer) {
        for (const ArchiveMember &member : members) {
            const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                                      archive_entry_free);
            archive_entry_set_pathname(entry.get(), member.path.toUtf8().constData());
            archive_entry_set_perm(entry.get(), member.mode);
            archive_entry_set_uid(entry.get(), ::getuid());
            archive_entry_set_gid(entry.get(), ::getgid());
            if (member.linkTo.isEmpty()) {
                archive_entry_set_filetype(entry.get(), AE_IFREG);
                archive_entry_set_size(entry.get(), member.data.size());
            } else {
                archive_entry_set_filetype(entry.get(), AE_IFLNK);
                archive_entry_set_symlink(entry.get(), member.linkTo.toUtf8().constData());
            }
            archive_write_header(writer, entry.get());
            archive_write_data(writer, member.data.constData(), size_t(member.data.size()));
        }
    });
    // Only the first regular member with the path is changed, and its data stays behind the
    // header.
    for (const ArchiveMember &member : members)
        if (!member.hardLinkTo.isEmpty())
            makeHardLink(tar, member.path.toUtf8(), member.hardLinkTo.toUtf8());
    // The raw format adds no headers of its own and takes a single regular entry, so the output is
    // just the patched tar, gzipped.
    return written(archive_write_set_format_raw, true, [&](archive *writer) {
        const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                                  archive_entry_free);
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_size(entry.get(), tar.size());
        archive_write_header(writer, entry.get());
        archive_write_data(writer, tar.constData(), size_t(tar.size()));
    });
}

QByteArray buildAnswering(const QString &version, const QByteArray &otherwise)
{
    // The exit keeps `otherwise` from running on --version; it runs for any other first argument
    // or none.
    return "#!/bin/sh\nif [ \"$1\" = --version ]; then echo 'Corvane " + version.toUtf8() + " (prueba)'; exit 0; fi\n"
        + otherwise;
}

QByteArray releaseArchive(const QString &version)
{
    // The two scripts take the default mode 0755, while the desktop entry is set to 0644 so that
    // tests can tell whether modes survive unpacking.
    return makeArchive({
        {QStringLiteral("corvane"), buildAnswering(version)},
        {QStringLiteral("corvane-runner"), "#!/bin/sh\n"},
        {QStringLiteral("corvane.desktop"), "[Desktop Entry]\nName=Corvane\nExec=corvane\n", 0644},
    });
}

} // namespace corvane::test
