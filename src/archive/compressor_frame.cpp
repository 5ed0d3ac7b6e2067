#include "archive/compressor_frame.h"

#include "archive/archive_progress_window.h"
#include "archive/big_archive_ops.h"
#include "archive/compressor.h"

#include <QLabel>
#include <QVBoxLayout>

Tcompressor_frame::Tcompressor_frame(const settings::RunWindows &windows, QWidget *parent)
    : QFrame(parent), progress_(windows)
{
    setObjectName(QStringLiteral("compressor_frame1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    Label1 = new QLabel(QStringLiteral("Compressor."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    handle_ = platform::register_window(this, {});
    archive::set_compressor_handle(handle_);
    archive::set_archive_progress(&progress_);
}

Tcompressor_frame::~Tcompressor_frame()
{
    if (archive::compressor_handle() == handle_)
        archive::set_compressor_handle(0);
    if (&archive::archive_progress() == &progress_)
        archive::set_archive_progress(nullptr);
}

int Tcompressor_frame::compress_file(const QString &Source, const QString &Destination)
{
    return archive::compress_file(Source, Destination);
}

int Tcompressor_frame::decompress_file(const QString &Source, const QString &Destination)
{
    return archive::decompress_file(Source, Destination);
}
