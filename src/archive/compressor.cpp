#include "archive/compressor.h"

#include <QFile>

namespace archive {

namespace {

std::string native(const QString &path) { return QFile::encodeName(path).toStdString(); }

ArchiveProgress &or_none(ArchiveProgress *progress)
{
    static ArchiveProgress none;
    return progress ? *progress : none;
}

}  // namespace

engine::Box compress_failure_box(int code, const QString &source, const QString &destination)
{
    const auto error = [](const QString &text) { return engine::Box{platform::BoxKind::Error, text}; };
    switch (code) {
    case CF_SOURCE:
        return error(QStringLiteral("Compression aborted.\rCould not open file to be compressed. \rFile:") + source);
    case CF_DESTINATION:
        return error(QStringLiteral("Compression aborted.\rCould not create the resulting file. \rFile:")
                     + destination);
    case CF_STREAM:
        return error(QStringLiteral("Compression aborted.\rCould not Compress stream. "));
    case CF_TOO_LARGE:
        return error(QStringLiteral("Compression aborted.\rFiles of 4 GiB or more cannot be compressed. \rFile:")
                     + source);
    default:
        return {platform::BoxKind::Plain, QStringLiteral("Could not free stream in Compress.")};
    }
}

engine::Box decompress_failure_box(int code, const QString &source, const QString &destination)
{
    const auto error = [](const QString &text) { return engine::Box{platform::BoxKind::Error, text}; };
    switch (code) {
    case DF_SOURCE:
        return error(QStringLiteral("DeCompression aborted.\rCould not open the file to be decompressed.\rFile:")
                     + source);
    case DF_SIZE:
        return error(QStringLiteral("DeCompression aborted.\rCould not Read the file to be decompressed.\r") + source);
    case DF_DESTINATION:
        return error(QStringLiteral("DeCompression aborted.\rCould not Create the decompressed output file. \rFile:")
                     + destination);
    case DF_DATA:
        return error(QStringLiteral("DeCompression aborted.\rCould not write to output file.\rFile:") + destination);
    default:
        return {platform::BoxKind::Plain, QStringLiteral("Could not free stream after decompression.")};
    }
}

CompressorResult compress_file(const QString &Source, const QString &Destination, ArchiveProgress *progress)
{
    ArchiveProgress &shown = or_none(progress);
    shown.file_started(Direction::Compress, Source);
    CompressorResult r;
    std::string error;
    r.code = compress_file_data(native(Source), native(Destination), &error, [&shown] { shown.waiting(); });
    if (r.code != CF_OK) {
        const engine::Box box = compress_failure_box(r.code, Source, Destination);
        r.outcome.fail(box.text, box.kind);
        shown.file_failed(Direction::Compress);
        return r;
    }
    r.outcome.written.append(Destination);
    shown.file_done(Direction::Compress, Source);
    return r;
}

CompressorResult decompress_file(const QString &Source, const QString &Destination, ArchiveProgress *progress)
{
    ArchiveProgress &shown = or_none(progress);
    shown.file_started(Direction::Decompress, Source);
    CompressorResult r;
    std::string error;
    r.code = decompress_file_data(native(Source), native(Destination), &error);
    if (r.code != DF_OK) {
        const engine::Box box = decompress_failure_box(r.code, Source, Destination);
        r.outcome.fail(box.text, box.kind);
        shown.file_failed(Direction::Decompress);
        return r;
    }
    r.outcome.written.append(Destination);
    shown.file_done(Direction::Decompress, Source);
    return r;
}

}  // namespace archive
