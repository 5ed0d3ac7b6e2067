#pragma once

// The encryption worker: encrypts one file into a ".mvn" container on a
// thread of its own and reports through status lines, text commands to the
// wait and running-threads windows, one result line and window messages.
//
// Created suspended; the creator checks ok, sets the priority (normal) and
// free-on-terminate, then resumes it. When ok is false the thread could not
// be made: WM_ENCRYPT_THREAD_FAILED has been sent to the main window, the
// worker never runs and the creator deletes it.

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
public:
    // file_name and input: the file to encrypt (the creator passes the same
    // path twice). output_name: empty for input + ".mvn", else a name without
    // folder placed beside input. into_m3 receives the status lines (each
    // ending in "#") on the GUI thread. hash: the key hash, 0 (SHA-1, the
    // only one; other values are treated as 0). delete_source: wipe the
    // source once the container is complete.
    TEncrypt_thr(const QString &file_name, const QString &input, const QString &output_name,
                 const engine::PasswordBytes &password, platform::WindowHandle main_wnd,
                 platform::WindowHandle wait_wnd, platform::WindowHandle threads_wnd, bool &ok,
                 int cipher, bool make_record, int wipe_passes, int hash, bool report,
                 bool delete_source, engine::StatusSink into_m3);

    // The result line for a result code.
    static QString result_line(int code, const QString &name, const QString &output_name);

protected:
    void execute() override;

private:
    void encrypt_file();
    void report_result();

    engine::PasswordBytes password_;
    int cipher_;
    bool make_record_;
    bool delete_source_;
};
