#pragma once

// The compressed-file operations as the program's windows use them: each
// reports its start, success or failure to the main window (a status line and
// the compressing messages, with the compressor's handle as sender) and shows
// its failure box through the prompter. Main thread only.

#include "platform/window_messages.h"

#include <QString>

namespace archive {

// The sender handle of the compressor's messages (the compressor frame's
// window; 0 while there is none).
platform::WindowHandle compressor_handle();
void set_compressor_handle(platform::WindowHandle handle);

// Messages to the main window.
void send_compress_started(const QString &source);    // "S#Compressing " + source, WM_COMPRESSING
void send_decompress_started(const QString &source);  // "S#Decompressing " + source, WM_DECOMPRESSING
void send_compress_done(const QString &source);       // WM_COMPRESS_DONE, "S#Compressed Ok.  " + source
void send_decompress_done(const QString &source);     // WM_COMPRESS_DONE, "S#Decompressed Ok.  " + source
void send_compress_failed();                          // WM_COMPRESS_FAILED
void send_decompress_failed();                        // WM_DECOMPRESS_FAILED

// The box of a failed compression or decompression (a CF_ or DF_ code of
// compressed_file.h), and whether it is an error box (else a plain message).
QString compress_failure_text(int code, const QString &source, const QString &destination);
QString decompress_failure_text(int code, const QString &source, const QString &destination);
// Shows the box of code (through the prompter) and sends the failure message.
void report_compress_failure(int code, const QString &source, const QString &destination);
void report_decompress_failure(int code, const QString &source, const QString &destination);

// Writes the compressed file of Source to Destination: 1, or -1 source not
// read, -2 destination not created or written, -3 source too large, -4 output
// not completed. Destination is replaced only by a whole new file.
int compress_file(const QString &Source, const QString &Destination);
// Writes the data of the compressed file Source to Destination: 1, or -1
// source not opened, -2 size field not read, -3 destination not created, -4
// data damaged or short, -5 output not completed. On a failure nothing of
// Destination is written (an existing file is kept).
int decompress_file(const QString &Source, const QString &Destination);

}  // namespace archive
