/*
 * Runs one compressed-file job per call on the caller's thread, shows the boxes it ended with and
 * hands back only its code. Both jobs report through the progress object built in the constructor
 * and write through the file operations last set, where null stands for the real ones.
 */
#include "archive/compressor_frame.h"

#include "archive/compressor.h"
#include "platform/prompter.h"
#include "settings/show_boxes.h"

#include <QLabel>
#include <QVBoxLayout>

Tcompressor_frame::Tcompressor_frame(const settings::RunWindows &windows, platform::Prompter &prompter, QWidget *parent)
    : QFrame(parent), prompter_(prompter)
{
    setObjectName(QStringLiteral("compressor_frame1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    Label1 = new QLabel(QStringLiteral("Compressor."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    // The handle has to exist before the progress window, which takes it as the sender of its
    // lines.
    handle_ = platform::register_window(this, {});
    progress_ = std::make_unique<archive::ProgressWindow>(&windows, handle_);
}

int Tcompressor_frame::compress_file(const QString &Source, const QString &Destination)
{
    const archive::CompressorResult r = archive::compress_file(Source, Destination, progress_.get(), 0, outputs_);
    settings::show_boxes(prompter_, r.outcome.boxes);
    return r.code;
}

int Tcompressor_frame::decompress_file(const QString &Source, const QString &Destination)
{
    const archive::CompressorResult r = archive::decompress_file(Source, Destination, progress_.get(), outputs_);
    settings::show_boxes(prompter_, r.outcome.boxes);
    return r.code;
}
