#pragma once

// The verdict on the files the command line handed to encryption or
// decryption, taken from their own result rows as the jobs write them: a
// later rewrite of the log window (or a later command's rows) cannot change
// it.

#include <QString>

namespace app {

class CommandLineResults {
public:
    // The command line handed files files to its command; their rows follow.
    void expect(int files)
    {
        expected_ = files;
        done_ = 0;
        failed_ = 0;
    }
    // A result row as a job wrote it: "OK" (in any case) is a file done,
    // another non-empty status a file that failed. Rows after the last
    // expected one belong to later work and count no more.
    void note(const QString &status)
    {
        if (status.isEmpty() || ended())
            return;
        if (status.compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0)
            ++done_;
        else
            ++failed_;
    }
    // Every expected file has its row.
    bool ended() const { return done_ + failed_ >= expected_; }
    // Every expected file was done (true when none was expected).
    bool all_done() const { return failed_ == 0 && done_ >= expected_; }

private:
    int expected_ = 0;
    int done_ = 0;
    int failed_ = 0;
};

}  // namespace app
