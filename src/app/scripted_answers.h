#pragma once

// A way for tests to drive the real program: when the environment variable
// MORVANE_TEST_SCRIPT names a file, the program answers its questions from
// that file instead of showing them, and can report what happened. Lines:
//   reply <text>        the next dialog's answer (a password, a name, ...)
//   cancel              the next dialog is cancelled
//   answer <button>     the next message box's button: Ok, Cancel, Yes, No,
//                       NoToAll, YesToAll
//   transcript <path>   at the end, write the boxes and dialogs asked (never
//                       the replies), the log rows and the status memo there
//   close-when-idle     close the main window once the command line is done
//   thumbnail-folder-and-close   once the command line is done, thumbnail
//                       the main window's folder as a change of folder does,
//                       and close the main window when that run is over; the
//                       transcript then says "thumbnails N", the number shown
// Without the variable none of this exists.

#include "platform/prompter.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace app {

class ScriptedAnswers {
public:
    // nullptr when the variable is not set or the file cannot be read.
    static std::unique_ptr<ScriptedAnswers> from_environment();

    // Answers the run's questions and records them.
    platform::ScriptedPrompter &prompter() { return prompter_; }
    bool close_when_idle() const { return close_when_idle_; }
    bool thumbnail_folder_and_close() const { return thumbnail_folder_and_close_; }
    // The thumbnails a folder run showed, for the transcript.
    void note_thumbnails(int count) { thumbnails_ = count; }
    // Writes the transcript (when asked for) with the given log rows and memo.
    void write_transcript(const QStringList &log_rows, const QString &memo) const;

private:
    ScriptedAnswers() = default;
    platform::ScriptedPrompter prompter_;
    QString transcript_;
    bool close_when_idle_ = false;
    bool thumbnail_folder_and_close_ = false;
    int thumbnails_ = -1;  // no folder run ended
};

}  // namespace app
