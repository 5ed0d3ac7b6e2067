/*
 * Compresses or decompresses one file into another and turns the result into a code, a message box
 * and progress events. The public functions go through run_file_job, which raises the events
 * around pack or unpack and asks for the matching box when the code is not ok. Both jobs open the
 * source, refuse a destination that is the source itself, write through an atomic output and
 * commit it as the last step. A return before the commit therefore gives up the new output.
 */
#include "archive/compressor.h"

#include <QFile>

namespace archive {

namespace {

// Gives the path in the byte encoding Qt uses for file names, since the container classes take
// std::string.
std::string native(const QString &path) { return QFile::encodeName(path).toStdString(); }

// Writes the compressed file of source to destination through an atomic
// output (an existing destination is kept until the new one is whole): a
// CF_ code.
int pack(const std::string &source, const std::string &destination, unsigned threads,
         const std::function<void()> &idle, platform::OutputFileOps *outputs)
{
    container::File in = container::File::open_read(source);
    // Taken once and used for the chunk count, the reads and the size field, which must agree with
    // one another.
    std::int64_t size = -1;
    if (!in.is_open() || !in.size(size))
        return CF_SOURCE;
    // Its size does not fit the compressed file.
    if (size > largest_source)
        return CF_TOO_LARGE;
    // The compressed file cannot replace its own source.
    if (container::same_file(in.fd(), destination))
        return CF_DESTINATION;
    container::AtomicOutput out(outputs);
    if (!out.open(destination))
        return CF_DESTINATION;
    // Must get the same size as the deflaters, because both derive from it whether the source is
    // one whole stream or several raw chunks.
    CompressedFileJoiner joiner(out.stream(), size);
    const int fd = in.fd();
    int code = CF_OK;
    // Declared outside the run so that the buffer pool outlives the chunks whose memory comes from
    // it.
    RunDeflaters deflaters(threads);
    try {
        run_ordered<DeflatedChunk>(
            threads, static_cast<std::size_t>(chunk_count(size)),
            [&](std::size_t i, std::size_t worker) {
                // Runs on a worker thread; the worker number picks a deflater that no other thread
                // uses at the same time.
                return deflaters.of_worker(worker).chunk(fd, size, static_cast<std::int64_t>(i));
            },
            [&](std::size_t i, DeflatedChunk &chunk) {
                // Runs on the calling thread in index order, so joiner and code need no lock.
                // Returning false keeps further jobs from starting.
                if (!chunk.error.empty()) {
                    code = CF_SOURCE;
                    return false;
                }
                joiner.add(static_cast<std::int64_t>(i), chunk);
                return true;
            },
            idle);
    } catch (const container::WriteError &) {
        // Raised by the output while the joiner writes. The first matching handler wins, so this
        // one has to stand before the general one, which reports a source failure.
        code = CF_DESTINATION;
    } catch (const std::exception &) {
        code = CF_SOURCE;
    }
    // Leaves without a commit, so an incomplete file does not take the destination's place.
    if (code != CF_OK)
        return code;
    // The count covers the size field, the header, the chunks and the checksum, which is the full
    // length of the compressed file.
    if (!out.commit(joiner.written()))
        return CF_RELEASE;
    return CF_OK;
}

// Writes the data of the compressed file source to destination through an
// atomic output; on any failure nothing is left of it. A DF_ code.
int unpack(const std::string &source, const std::string &destination, platform::OutputFileOps *outputs)
{
    container::File in = container::File::open_read(source);
    if (!in.is_open())
        return DF_SOURCE;
    // The decompressed file cannot replace its own source.
    if (container::same_file(in.fd(), destination))
        return DF_DESTINATION;
    std::int64_t size = 0;
    if (!in.size(size))
        size = 0;
    container::FdReader reader(in.fd(), 0, size);
    container::AtomicOutput out(outputs);
    if (!out.open(destination))
        return DF_DESTINATION;
    int code;
    std::int64_t unpacked = -1;
    try {
        // Inflates straight into the atomic output; data written before an error is found is given
        // up by returning without a commit.
        const Inflation inflation = inflate_compressed(reader, out.stream());
        code = inflation.code;
        unpacked = inflation.unpacked_size;
        // From here on DF_SIZE stands for a failed read, set in the handler below, which is what
        // its box text speaks of.
        if (code == DF_SIZE)
            code = DF_DATA;  // a file shorter than its size field is damaged data
    } catch (const container::ReadError &) {
        code = DF_SIZE;
    } catch (const container::WriteError &) {
        code = DF_DATA;
    }
    if (code != DF_OK)
        return code;
    // With DF_OK the size field equals the number of bytes written, since inflate_rest fails on
    // any difference.
    if (!out.commit(unpacked))
        return DF_RELEASE;
    return DF_OK;
}

}  // namespace

engine::Box compress_failure_box(int code, const QString &source, const QString &destination)
{
    const auto error = [](const QString &text) { return engine::Box{platform::BoxKind::Error, text}; };
    // CF_RELEASE has no case of its own and takes the default, as would any unlisted code, CF_OK
    // included; ask for a box just after a failure.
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
    // DF_RELEASE falls to the default here, with a plain box instead of an error box.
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

namespace {

// One file-to-file job between its progress events: a code other than ok
// becomes the failure box that failure_box gives for it.
template <typename Job, typename FailureBox>
CompressorResult run_file_job(Direction direction, const QString &Source, const QString &Destination,
                              ArchiveProgress *progress, int ok, Job job, FailureBox failure_box)
{
    // Takes the events when the caller passes no progress, so neither this function nor the jobs
    // have to test for null.
    ArchiveProgress nobody;
    ArchiveProgress &shown = progress ? *progress : nobody;
    // Comes before the job, so a source that cannot even be opened is still announced; once the
    // job returns, either file_failed or file_done follows.
    shown.file_started(direction, Source);
    CompressorResult r;
    r.code = job(shown);
    if (r.code != ok) {
        const engine::Box box = failure_box(r.code, Source, Destination);
        // The code stays in r next to the box, so a caller can tell failures apart without reading
        // the text.
        r.outcome.fail(box.text, box.kind);
        shown.file_failed(direction);
        return r;
    }
    // Reached on success alone, so a listed destination is one that was committed.
    r.outcome.written.append(Destination);
    shown.file_done(direction, Source);
    return r;
}

}  // namespace

CompressorResult compress_file(const QString &Source, const QString &Destination, ArchiveProgress *progress,
                               unsigned threads, platform::OutputFileOps *outputs)
{
    return run_file_job(
        Direction::Compress, Source, Destination, progress, CF_OK,
        [&](ArchiveProgress &shown) {
            // waiting() is called from run_ordered's idle hook on the calling thread, not from the
            // workers.
            return pack(native(Source), native(Destination), threads, [&shown] { shown.waiting(); }, outputs);
        },
        compress_failure_box);
}

CompressorResult decompress_file(const QString &Source, const QString &Destination, ArchiveProgress *progress,
                                 platform::OutputFileOps *outputs)
{
    return run_file_job(
        Direction::Decompress, Source, Destination, progress, DF_OK,
        [&](ArchiveProgress &) { return unpack(native(Source), native(Destination), outputs); },
        decompress_failure_box);
}

}  // namespace archive
