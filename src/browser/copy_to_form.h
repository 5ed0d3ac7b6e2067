#pragma once

// The destination-folder dialog of the copy and move commands: a folder
// list (the folders from "/" down to the current one, then its subfolders)
// with a box of the places at the top of the tree ("/", the home folder and
// the mounted volumes).

#include <QDialog>
#include <QString>
#include <QVector>

namespace platform {
class Prompter;
}

class QComboBox;
class QLabel;
class QTreeWidget;
class QPushButton;

namespace browser {

// One line of the folder list.
struct FolderLine {
    QString path;   // ends with "/"
    QString label;  // the folder's name ("/" for the root)
    int depth = 0;  // indentation steps
    bool open = false;  // the current folder or one above it
};

// The lines of a folder list opened at folder (ending with "/"): every
// folder from "/" down to it, then its subfolders (no links; hidden ones
// only with show_hidden) by name, case-blind first.
QVector<FolderLine> folder_list_lines(const QString &folder, bool show_hidden);

// Asks for the folder to copy or move to through the prompter (kind
// "copy_to", args "folder", "operation", "files"): the dialog starts at
// folder with op_lbl := operation and lbl_fn := files, above owner. The
// chosen folder ending with "/", or empty when cancelled.
QString ask_destination_folder(platform::Prompter &prompter, const QString &folder, const QString &operation,
                               const QString &files, bool show_hidden = false, QWidget *owner = nullptr);

}  // namespace browser

class Tcopy_to_frm : public QDialog {
    Q_OBJECT
public:
    explicit Tcopy_to_frm(QWidget *owner = nullptr);

    // Opens the folder list at dir; a folder that cannot be opened is ignored.
    void goto_dir(const QString &dir);
    // The folder the list is opened at, and the one chosen in it (the
    // highlighted line); both end with "/".
    QString current_folder() const { return current_; }
    QString selected_folder() const;

    // The folder chosen when Ok ended the dialog; empty otherwise.
    QString chosen_folder() const { return chosen_folder_; }
    // Lists hidden subfolders (call before goto_dir).
    void set_show_hidden(bool show) { show_hidden = show; }
    // The operation ("Copy file from:") and the files it acts on.
    void set_operation(const QString &operation, const QString &files);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill_list();
    void show_place_of(const QString &folder);
    void copy_btnClick();

    QString current_;
    QString chosen_folder_;
    bool show_hidden = false;

    QTreeWidget *dl1 = nullptr;
    QComboBox *DriveComboBox1 = nullptr;
    QLabel *op_lbl = nullptr;
    QLabel *lbl_fn = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lbl_dir = nullptr;
    QPushButton *copy_btn = nullptr;
    QPushButton *cxl_btn = nullptr;
};
