#pragma once

// How a job below the windows reports its end.
//
// The convention, for the engine, the archive format and the settings
// store alike:
// - A routine below the window layer never shows a box, never asks and
//   never runs the event loop. It returns an Outcome (or fills one it is
//   handed): a code, the texts the user is to see, in order, and the files
//   it wrote.
// - A question that has to be answered in the middle of a job (overwrite?
//   go on?) comes in through a small interface the caller hands in; the
//   window implements it and tests fake it.
// - Exceptions do not cross a module's public routines; a routine that
//   only computes a value may return std::optional for "no value".
// - The window layer shows the boxes (settings::show_boxes) and turns the
//   code into its status lines.

#include "platform/prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace engine {

struct Box {
    platform::BoxKind kind = platform::BoxKind::Information;
    QString text;

    bool operator==(const Box &) const = default;
};

using Boxes = QList<Box>;

struct Outcome {
    enum class Code {
        Done,       // the job did what it was asked
        Failed,     // it could not; boxes say why
        Cancelled,  // the user (through a question) or a stop ended it
    };

    Code code = Code::Done;
    Boxes boxes;          // what the user is to see, in order
    QStringList written;  // the files the job made or replaced

    bool ok() const { return code == Code::Done; }

    // Records a failure with its text (an error box) and returns *this.
    Outcome &fail(const QString &text, platform::BoxKind kind = platform::BoxKind::Error)
    {
        code = Code::Failed;
        boxes.append(Box{kind, text});
        return *this;
    }
    // Adds a box without changing the code.
    Outcome &tell(const QString &text, platform::BoxKind kind = platform::BoxKind::Information)
    {
        boxes.append(Box{kind, text});
        return *this;
    }
    Outcome &cancel()
    {
        code = Code::Cancelled;
        return *this;
    }
};

}  // namespace engine
