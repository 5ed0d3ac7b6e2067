/*
 * Asks the user to confirm a list of files and turns the reply into a count or -1.
 * confirm_selected_files copies the paths of the shared selection into the list widget, then lets
 * the prompter run the window or supply an answer. The buttons leave their answer in use_files,
 * which is read once the modal loop ends. Yes leaves the shared selection as it is, while No also
 * empties it.
 */
#include "dialogs/FileList_form.h"

#include "links/selected_files.h"
#include "platform/prompter.h"
#include "utilities/some_utility_functions.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

TFileList_frm::TFileList_frm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("FileList_frm");
    // Closing an auxiliary window never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle("Selected files");

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    auto *heading = new QLabel("List of currently selected files.", Panel1);
    heading->setAlignment(Qt::AlignCenter);
    auto *p1 = new QVBoxLayout(Panel1);
    p1->setContentsMargins(2, 2, 2, 2);
    p1->addWidget(heading);

    Panel2 = new QFrame(this);
    Panel2->setObjectName("Panel2");
    files_lb = new QListWidget(Panel2);
    files_lb->setObjectName("files_lb");
    files_lb->setUniformItemSizes(true);
    auto *p2 = new QVBoxLayout(Panel2);
    p2->setContentsMargins(3, 3, 3, 3);
    p2->addWidget(files_lb);

    Panel3 = new QFrame(this);
    Panel3->setObjectName("Panel3");
    Label1 = new QLabel("Do you want to use these files:", Panel3);
    Label1->setObjectName("Label1");
    yes_btn = new QPushButton("&Yes", Panel3);
    yes_btn->setObjectName("yes_btn");
    no_btn = new QPushButton("&No", Panel3);
    no_btn->setObjectName("no_btn");
    // Without this, Enter pressed in the list would trigger one of the buttons and answer the
    // question by accident.
    yes_btn->setAutoDefault(false);
    no_btn->setAutoDefault(false);
    auto *p3 = new QHBoxLayout(Panel3);
    p3->setContentsMargins(4, 4, 4, 4);
    p3->addWidget(Label1, 1);
    p3->addWidget(yes_btn);
    p3->addWidget(no_btn);

    sb1 = new QStatusBar(this);
    sb1->setObjectName("sb1");
    sb1->setSizeGripEnabled(false);
    sb_panel0_ = new QLabel(sb1);
    sb_panel0_->setFixedWidth(150);
    sb_panel1_ = new QLabel(sb1);
    sb_panel1_->setFixedWidth(50);
    sb1->addWidget(sb_panel0_);
    sb1->addWidget(sb_panel1_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2, 1);
    layout->addWidget(Panel3);
    layout->addWidget(sb1);

    connect(yes_btn, &QPushButton::clicked, this, [this] { yes_btnClick(); });
    connect(no_btn, &QPushButton::clicked, this, [this] { no_btnClick(); });

    setMinimumHeight(120);
    resize(420, 300);
    sb_panel0_->setText("-");
}

TFileList_frm::~TFileList_frm()
{
}

// The count is taken after the row is added, so the third path gives " [3] Files selected.".
void TFileList_frm::add(const QString &path)
{
    files_lb->addItem(path);
    sb_panel0_->setText(" [" + int_to_str_thousands(files_lb->count()) + "] Files selected.");
}

int TFileList_frm::count() const
{
    return files_lb->count();
}

void TFileList_frm::clear_files()
{
    files_lb->clear();
}

QString TFileList_frm::status_text() const
{
    return sb_panel0_->text();
}

// The selection is kept in a QPointer, which turns null if the object is destroyed, so later calls
// see a missing list and not a dangling one.
void TFileList_frm::set_selected_files(links::SelectedFiles *files, std::function<void()> deselect_all)
{
    selected_files_ = files;
    deselect_all_ = std::move(deselect_all);
}

void TFileList_frm::yes_btnClick()
{
    sb_panel0_->setText("-");
    use_files = 1;
    done(QDialog::Accepted);
}

// Escape does not come through here: it closes the dialog with use_files still 0 and leaves the
// selection untouched.
void TFileList_frm::no_btnClick()
{
    sb_panel0_->setText("-");
    no_effects();
    use_files = 0;
    done(QDialog::Rejected);
}

void TFileList_frm::no_effects()
{
    // The callback depends on the selection too: with no list set, neither step runs.
    if (selected_files_) {
        selected_files_->clear();
        if (deselect_all_)
            deselect_all_();
    }
}

void TFileList_frm::showEvent(QShowEvent *event)
{
    // A close by Escape must not reuse the Yes of an earlier showing.
    use_files = 0;
    QDialog::showEvent(event);
}

int confirm_selected_files(platform::Prompter &prompter, TFileList_frm *dialog)
{
    if (!dialog || !dialog->selected_files_)
        return -1;
    // The same dialog can be asked again, and add only appends, so the rows of the last showing
    // must go first.
    dialog->clear_files();
    for (const QString &path : dialog->selected_files_->items())
        dialog->add(path);
    // Tells an answer given in the window from one the prompter supplied itself. Without it,
    // Escape would clear the selection like a No, and the No button's effects would run twice.
    bool shown = false;
    const QVariant answer = prompter.ask(
        "selected_files",
        {{"text", dialog->Label1->text()}, {"count", dialog->count()}},
        [&]() -> QVariant {
            shown = true;
            dialog->exec();
            return dialog->use_files == 1;
        });
    // An invalid answer converts to false. Yes on an empty list returns 0, which stays distinct
    // from -1.
    if (answer.toBool())
        return dialog->count();
    // A scripted No does what the No button does; no answer is a close.
    if (!shown && answer.isValid())
        dialog->no_effects();
    return -1;
}
