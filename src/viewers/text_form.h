#pragma once

// The text viewer "Text.": a text file's bytes, one character per byte. The
// text may be changed in the window but is never saved. A decrypted file it
// shows from memory is wiped when the window goes.

#include "viewers/owned_copy.h"

#include <QByteArray>
#include <QSize>
#include <QStringList>
#include <QWidget>

namespace platform {
class OutputFileOps;
class Prompter;
}

class QLabel;
class QPlainTextEdit;
class QStatusBar;

class Ttext_frm : public QWidget {
    Q_OBJECT
public:
    // Smaller sizes are refused with a beep.
    static constexpr QSize minimum_size{200, 130};

    // Takes its place and size from the settings.
    // settings (not owned) tell how a decrypted copy is wiped.
    Ttext_frm(const settings::ProgramSettings &settings, platform::Prompter &prompter, QWidget *parent = nullptr);
    ~Ttext_frm() override;

    // Shows file; with is_temp the window owns it and wipes it when it goes.
    void load(const QString &file, bool is_temp);
    // Shows a decrypted file held in memory under name (the name the user
    // knows); the window keeps a share of bytes and wipes them when it goes.
    void load_memory(const QByteArray &bytes, const QString &name);
    // Shows lines (no file), with panel0 and panel1 in the status bar.
    void show_lines(const QStringList &lines, const QString &panel0, const QString &panel1);
    // Where the wipe of an owned file writes its lines.
    void set_status_memo(engine::StatusSink memo) { copy_.set_memo(std::move(memo)); }

signals:
    // The window has closed (it is freed afterwards).
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString file_path;
    bool is_temp = false;

    QPlainTextEdit *re1 = nullptr;
    QStatusBar *sb1 = nullptr;
    QLabel *sb1_name = nullptr;
    QLabel *sb1_length = nullptr;

    // Repaints and lets the events run; false when the window was closed
    // meanwhile (it may be gone: touch nothing then).
    bool refresh();
    // The text's length in bytes as the file would hold it.
    qint64 text_length() const;
    // The steps of loading; each false when the load ends there.
    bool begin_load(const QString &file, bool temp);
    bool announce_size(qint64 size);
    void show_contents(const QString &file, const QByteArray &bytes, bool read);

    platform::Prompter &prompter_;
    platform::OutputFileOps *const outputs_;  // the window's key is stored through them
    viewers::OwnedCopy copy_;
    QByteArray memory_;
    bool shown_at_load_ = false;
    bool crlf_lines_ = false;  // the file's lines end in CR LF
};
