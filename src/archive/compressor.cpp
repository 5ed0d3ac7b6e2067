#include "archive/compressor.h"

#include "archive/compressed_file.h"
#include "platform/prompter.h"
#include "settings/main_window_link.h"

#include <QFile>

#include <atomic>

namespace archive {

namespace {

std::atomic<platform::WindowHandle> g_handle{0};

void send_line(const QString &text)
{
    platform::send_copydata(settings::main_window_link().handle, compressor_handle(), text.toUtf8());
}

void send(unsigned msg) { platform::send_message(settings::main_window_link().handle, msg, 0, 0); }

std::string native(const QString &path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

platform::WindowHandle compressor_handle() { return g_handle.load(); }
void set_compressor_handle(platform::WindowHandle handle) { g_handle.store(handle); }

void send_compress_started(const QString &source)
{
    send_line(QStringLiteral("S#Compressing ") + source);
    platform::process_messages();
    send(platform::WM_COMPRESSING);
}

void send_decompress_started(const QString &source)
{
    send_line(QStringLiteral("S#Decompressing ") + source);
    platform::process_messages();
    send(platform::WM_DECOMPRESSING);
}

void send_compress_done(const QString &source)
{
    send(platform::WM_COMPRESS_DONE);
    send_line(QStringLiteral("S#Compressed Ok.  ") + source);
}

void send_decompress_done(const QString &source)
{
    send(platform::WM_COMPRESS_DONE);
    send_line(QStringLiteral("S#Decompressed Ok.  ") + source);
}

void send_compress_failed() { send(platform::WM_COMPRESS_FAILED); }
void send_decompress_failed() { send(platform::WM_DECOMPRESS_FAILED); }

QString compress_failure_text(int code, const QString &source, const QString &destination)
{
    switch (code) {
    case CF_SOURCE:
        return QStringLiteral("Compression aborted.\rCould not open file to be compressed. \rFile:") + source;
    case CF_DESTINATION:
        return QStringLiteral("Compression aborted.\rCould not create the resulting file. \rFile:") + destination;
    case CF_STREAM:
        return QStringLiteral("Compression aborted.\rCould not Compress stream. ");
    case CF_TOO_LARGE:
        return QStringLiteral("Compression aborted.\rFiles of 4 GiB or more cannot be compressed. \rFile:") + source;
    default:
        return QStringLiteral("Could not free stream in Compress.");
    }
}

QString decompress_failure_text(int code, const QString &source, const QString &destination)
{
    switch (code) {
    case DF_SOURCE:
        return QStringLiteral("DeCompression aborted.\rCould not open the file to be decompressed.\rFile:") + source;
    case DF_SIZE:
        return QStringLiteral("DeCompression aborted.\rCould not Read the file to be decompressed.\r") + source;
    case DF_DESTINATION:
        return QStringLiteral("DeCompression aborted.\rCould not Create the decompressed output file. \rFile:")
               + destination;
    case DF_DATA:
        return QStringLiteral("DeCompression aborted.\rCould not write to output file.\rFile:") + destination;
    default:
        return QStringLiteral("Could not free stream after decompression.");
    }
}

void report_compress_failure(int code, const QString &source, const QString &destination)
{
    const platform::BoxKind kind = code == CF_RELEASE ? platform::BoxKind::Plain : platform::BoxKind::Error;
    platform::prompter().message_box(kind, platform::Buttons::Ok, compress_failure_text(code, source, destination));
    send_compress_failed();
}

void report_decompress_failure(int code, const QString &source, const QString &destination)
{
    const platform::BoxKind kind = code == DF_RELEASE ? platform::BoxKind::Plain : platform::BoxKind::Error;
    platform::prompter().message_box(kind, platform::Buttons::Ok,
                                     decompress_failure_text(code, source, destination));
    send_decompress_failed();
}

int compress_file(const QString &Source, const QString &Destination)
{
    send_compress_started(Source);
    std::string error;
    const int code = compress_file_data(native(Source), native(Destination), &error,
                                        [] { platform::process_messages(); });
    if (code != CF_OK) {
        report_compress_failure(code, Source, Destination);
        return code;
    }
    send_compress_done(Source);
    return CF_OK;
}

int decompress_file(const QString &Source, const QString &Destination)
{
    send_decompress_started(Source);
    std::string error;
    const int code = decompress_file_data(native(Source), native(Destination), &error);
    if (code != DF_OK) {
        report_decompress_failure(code, Source, Destination);
        return code;
    }
    send_decompress_done(Source);
    return DF_OK;
}

}  // namespace archive
