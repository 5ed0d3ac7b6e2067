#pragma once

// The encryption worker: encrypts one file into a ".mvn" container on a
// thread of its own and reports through signals: status lines, text
// commands for the wait and running-threads windows, one result line and
// the signals named after the main window's messages.
//
// Created suspended; the creator connects the signals, calls announce(),
// sets the priority (normal) and free-on-terminate, then resumes it. When
// announce() is false the thread could not be made: encrypt_thread_failed
// has been emitted, the worker never runs and the creator deletes it.

#include "engine/file_worker.h"
#include "engine/password_bytes.h"

// Result codes (worker_result_code).
enum encrypt_result : int {
    encrypt_ok = 0,
    encrypt_source_not_wiped = 1,     // the container is complete
    encrypt_cannot_open = -1,
    encrypt_no_temp_file = -2,
    encrypt_no_record = -10,
    encrypt_unknown_cipher = -15,
    encrypt_general_error = -100,
};

class TEncrypt_thr : public engine::FileWorker {
    Q_OBJECT
public:
    // file_name and input: the file to encrypt (the creator passes the same
    // path twice). output_name: empty for input + ".mvn", else a name without
    // folder placed beside input. hash: the key hash, 0 (SHA-1, the
    // only one; other values are treated as 0). delete_source: wipe the
    // source once the container is complete.
    TEncrypt_thr(const QString &file_name, const QString &input, const QString &output_name,
                 const engine::PasswordBytes &password, int cipher, bool make_record,
                 int wipe_passes, int hash, bool report, bool delete_source);

    // The result line for a result code.
    // cause: why the container could not be written (named with a general
    // error).
    static QString result_line(int code, const QString &name, const QString &output_name,
                               const QString &cause = QString());

signals:
    // The main window's WM_ENCRYPTION_DONE: on the GUI thread, once the
    // worker has ended, before close_wait and the result line.
    void encryption_done();
    // WM_ENCRYPTION_FAILED: from the worker thread, when the encryption
    // broke off with an error.
    void encryption_failed(const QString &cause);
    // WM_ENCRYPT_THREAD_FAILED: from announce(), when no thread was made.
    void encrypt_thread_failed();

protected:
    void execute() override;
    void report_thread_failed() override { emit encrypt_thread_failed(); }
    void report_done() override { emit encryption_done(); }

private:
    void encrypt_file();

    int cipher_;
    bool make_record_;
    bool delete_source_;
};
