#include "updates/ArchiveUnpacker.h"

#include <QDir>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <memory>

namespace corvane {

namespace {

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

bool safePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(u'/'))
        return false;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    return !parts.isEmpty() && !parts.contains(QStringLiteral(".."));
}

// A write to the disk failed: for want of room, or for what the archive holds.
Unpacked writeFailed(archive *writer)
{
    // EFBIG: a file may grow no further here, which the user's limits decide, not the archive.
    const int error = archive_errno(writer);
    return error == ENOSPC || error == EDQUOT || error == EFBIG ? Unpacked::noRoom : Unpacked::refused;
}

Unpacked copyData(archive *from, archive *to)
{
    const void *block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int status = archive_read_data_block(from, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            return Unpacked::whole;
        if (status != ARCHIVE_OK)
            return Unpacked::refused;
        if (archive_write_data_block(to, block, size, offset) != ARCHIVE_OK)
            return writeFailed(to);
    }
}

} // namespace

Unpacked unpackArchive(const QString &archivePath, const QString &into)
{
    const Reader reader(archive_read_new(), archive_read_free);
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) != ARCHIVE_OK)
        return Unpacked::refused;

    // libarchive's own guards stay on as a second line behind the checks below (the written
    // paths are absolute by construction, so its absolute-path guard cannot be one of them).
    const Writer writer(archive_write_disk_new(), archive_write_free);
    archive_write_disk_set_options(writer.get(),
                                   ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT
                                       | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_NO_OVERWRITE);
    const QDir target(into);
    archive_entry *entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            return Unpacked::whole;
        if (status != ARCHIVE_OK)
            return Unpacked::refused;
        const QString path = QString::fromUtf8(archive_entry_pathname(entry));
        const auto type = archive_entry_filetype(entry);
        if (!safePath(path) || (type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(entry))
            return Unpacked::refused;
        archive_entry_set_pathname(entry, QFile::encodeName(target.filePath(path)).constData());
        // Nobody else may write what will run: group and others never get write access.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK)
            return writeFailed(writer.get());
        if (type == AE_IFREG) {
            if (const Unpacked copied = copyData(reader.get(), writer.get()); copied != Unpacked::whole)
                return copied;
        }
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
            return writeFailed(writer.get());
    }
}

} // namespace corvane
