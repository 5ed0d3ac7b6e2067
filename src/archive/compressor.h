#pragma once

// The compressed-file jobs as the program's windows run them: each writes
// one compressed file (or the data of one) and ends with an outcome whose
// box says why it failed. Their start, success or failure go to the
// progress handed in (the compressor frame turns them into the main
// window's status lines). Run on the caller's thread.

#include "archive/archive_job.h"
#include "archive/compressed_file.h"

#include <QString>

namespace platform {
class OutputFileOps;
}

namespace archive {

// The box of a failed compression or decompression (a CF_ or DF_ code of
// compressed_file.h): an error box, or a plain one when only the output
// could not be completed.
engine::Box compress_failure_box(int code, const QString &source, const QString &destination);
engine::Box decompress_failure_box(int code, const QString &source, const QString &destination);

// How a compressor job ended: the outcome (its box, the file written) and
// the job's code.
struct CompressorResult {
    engine::Outcome outcome;
    int code = CF_OK;  // CF_ for compress_file, DF_ for decompress_file
};

// Writes the compressed file of Source to Destination: code CF_OK, or
// CF_SOURCE source not read, CF_DESTINATION destination not created or
// written, CF_TOO_LARGE source too large, CF_RELEASE output not completed.
// Destination is replaced only by a whole new file. threads: as
// compressor_threads reads it. The output goes through outputs (not owned;
// none: the real file operations), as with decompress_file.
CompressorResult compress_file(const QString &Source, const QString &Destination,
                               ArchiveProgress *progress = nullptr, unsigned threads = 0,
                               platform::OutputFileOps *outputs = nullptr);
// Writes the data of the compressed file Source to Destination: code DF_OK,
// or DF_SOURCE source not opened, DF_SIZE size field not read,
// DF_DESTINATION destination not created, DF_DATA data damaged or short,
// DF_RELEASE output not completed. On a failure nothing of Destination is
// written (an existing file is kept).
CompressorResult decompress_file(const QString &Source, const QString &Destination,
                                 ArchiveProgress *progress = nullptr, platform::OutputFileOps *outputs = nullptr);

}  // namespace archive
