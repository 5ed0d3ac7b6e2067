#pragma once

// The decryption worker: decrypts one ".mvn" container into a file on a
// thread of its own and reports as the encryption worker does.
//
// Created suspended; the creator connects the signals, calls announce(),
// sets the priority (lower) and free-on-terminate, then resumes it. When
// announce() is false the thread could not be made: decrypt_thread_failed
// has been emitted, the worker never runs and the creator deletes it.

#include "engine/container/container_format.h"
#include "engine/file_worker.h"
#include "engine/password_bytes.h"

// Result codes.
enum decrypt_result : int {
    decrypt_ok = 0,
    decrypt_container_not_wiped = 1,
    decrypt_wrong_password = -1,
    decrypt_cannot_read = -2,
    decrypt_failed = -3,
    decrypt_cannot_write = -4,
    decrypt_bad_format = -5,
    decrypt_unknown_cipher = -10,
    decrypt_record_mismatch = -15,
    decrypt_general_error = -100,
};

class TDecrypt_thr : public engine::FileWorker {
    Q_OBJECT
public:
    // file_name and input: the container (the creator passes the same path
    // twice). output_name: empty for input's folder + the stored name, else
    // the output's full path. wipe_source: wipe the container once the output
    // is complete and its integrity record (if any) matched. wipe_passes: the
    // passes of this worker's wipes.
    TDecrypt_thr(const QString &file_name, const QString &input, const QString &output_name,
                 const engine::PasswordBytes &password, bool wipe_source, bool report,
                 int wipe_passes);

    // The worker's silent header reader: 0; -1 wrong password; -2 85 bytes
    // or less; -3 not opened; -5 format error. Stores the container's size.
    int read_header(const QString &path, container::Header &header);

    // cause: why the output could not be written (named with that result).
    static QString result_line(int code, const QString &name, const QString &output_name,
                               const QString &cause = QString());

signals:
    // The main window's WM_DECRYPTION_DONE: on the GUI thread, once the
    // worker has ended, before close_wait and the result line.
    void decryption_done();
    // WM_DECRYPTION_FAILED: from the worker thread (wrong password, format
    // error, a container that cannot be read).
    void decryption_failed();
    // WM_DECRYPT_THREAD_FAILED: from announce(), when no thread was made.
    void decrypt_thread_failed();

protected:
    void execute() override;
    void report_thread_failed() override { emit decrypt_thread_failed(); }
    void report_done() override { emit decryption_done(); }

private:
    void decrypt_file();

    bool wipe_source_;
};
