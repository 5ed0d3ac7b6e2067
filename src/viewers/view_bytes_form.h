#pragma once

// The byte viewer "File view": any file as pages of 16384 bytes shown as
// characters or hexadecimal digits.

#include "viewers/byte_pages.h"
#include "viewers/owned_copy.h"
#include "viewers/viewer_host.h"

#include <QDialog>
#include <QBuffer>
#include <QFile>

namespace platform {
class Prompter;
}

class QCheckBox;
class QLabel;
class QStatusBar;
class QTableView;
class QTimer;
class QToolButton;

class Tview_bytes_frm : public QDialog {
    Q_OBJECT
public:
    // settings (not owned) tell how a decrypted copy is wiped.
    Tview_bytes_frm(const settings::ProgramSettings &settings, platform::Prompter &prompter, QWidget *parent = nullptr);
    ~Tview_bytes_frm() override;
    // The main window (not owned; may be null): the live help button
    // follows its live help.
    void set_host(viewers::ViewerHost *host);

    // Opens file (read-only) and shows its first page; false when it cannot
    // be opened. With delete_after the viewer owns file, a decrypted copy,
    // and wipes it when it goes, also after a failed open.
    bool load_file(const QString &file, bool delete_after = false);
    // Shows a decrypted file held in memory under name (the name the user
    // knows); the viewer keeps a share of bytes and wipes them when it goes.
    void load_memory(const QByteArray &bytes, const QString &name);
    void load_page(qint64 page);

    void prev_btnClick();
    void next_btnClick();

    // The page shown, from 0.
    qint64 shown_page() const { return current_page; }
    const viewers::BytePageModel &page_model() const { return model_; }

private:
    qint64 current_page = 0;
    qint64 last_page = 0;
    bool live_help_state = false;

    QTableView *sg1 = nullptr;
    QToolButton *prev_btn = nullptr;
    QToolButton *next_btn = nullptr;
    QCheckBox *cb_hex = nullptr;
    QLabel *lbl_where = nullptr;
    QToolButton *live_help_btn = nullptr;
    QStatusBar *sb1 = nullptr;
    QLabel *sb1_name = nullptr;
    QLabel *sb1_size = nullptr;
    QTimer *Timer1 = nullptr;

    void set_buttons();
    void cb_hexClick();
    void live_help_btnClick();
    void release();
    void show_first_page(const QString &shown);

    // The file or the memory buffer being shown.
    QIODevice *byte_stream_ = nullptr;
    QFile file_;
    QBuffer buffer_;
    QByteArray memory_;
    viewers::BytePageModel model_;
    viewers::OwnedCopy copy_;
    viewers::ViewerHost *host_ = nullptr;
};
