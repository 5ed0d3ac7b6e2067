#pragma once

// The tag form "MP3 Information.": shows the ID3 tag of one file, read-only
// beside the media player or editable from the browser. Closing hides it;
// it lives for the whole run.

#include <QWidget>

namespace platform {
class Prompter;
}

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct Id3Fields;

class Tid3_set_frm : public QWidget {
    Q_OBJECT
public:
    explicit Tid3_set_frm(QWidget *parent = nullptr);

    // Shows the tag of file; the fields can be changed and Save is offered
    // only with enable_edit, and then the form is modal; whether Save worked
    // is told through prompter. The caller shows the window.
    void load_fields(platform::Prompter &prompter, const QString &file, bool enable_edit);
    // Shows, read-only, the tag of a file held in memory under name (the
    // name the user knows). No file is remembered: nothing can be saved.
    void load_fields_of(const QByteArray &bytes, const QString &name);
    void enable_edits(bool enable);

    // Writes the fields to the remembered file.
    void save_btnClick();
    // The remembered file; empty when nothing can be saved.
    const QString &tag_file() const { return tag_file_name; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString tag_file_name;

    platform::Prompter *prompter_ = nullptr;  // of the last load_fields
    QLabel *lbl_fn = nullptr;
    QLineEdit *ed_title = nullptr;
    QLineEdit *ed_artist = nullptr;
    QLineEdit *ed_album = nullptr;
    QLineEdit *ed_year = nullptr;
    QLineEdit *ed_comment = nullptr;
    QComboBox *cb1 = nullptr;
    QPushButton *save_btn = nullptr;
    QPushButton *close_btn = nullptr;

    QList<QLineEdit *> edits() const;
    void prepare(const QString &file, bool enable_edit);
    void show_tag(bool read, const Id3Fields &tag);
};

// The form of the run, made on first use.
Tid3_set_frm &id3_set_frm();
