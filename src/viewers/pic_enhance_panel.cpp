// The picture viewer's Enhance panel: colour tools and rotation of the
// shown picture, saving it to a file and making it the desktop wallpaper.

#include "viewers/pic_form.h"

#include "links/picture_link.h"
#include "platform/prompter.h"
#include "help/help_entries.h"
#include "utilities/some_utility_functions.h"
#include "viewers/picture_file.h"
#include "viewers/wallpaper.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

using viewers::ViewMode;

// Builds the panel once and leaves it hidden; tb_enhanceClick shows it. The grid rows are fixed
// numbers shared between the table below and the widgets added after it, so a new tool needs a
// free row.
void Tpic_frm::build_colors_panel()
{
    colors_panel = new QWidget(this);
    colors_panel->setObjectName(QStringLiteral("colors_panel"));
    auto *grid = new QGridLayout(colors_panel);
    auto button = [this](const char *name, const QString &caption, const QString &hint, int tag) {
        auto *b = new QPushButton(caption, colors_panel);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        settings::set_help_id(b, tag);
        return b;
    };
    struct Edit {
        const char *name;
        QString caption, hint;
        int tag, r, g, b, mode, row, column, span;
    };
    // The numbers are the help id, the steps for red, green and blue, the mode that set_colors
    // casts to ColourMode, then row, column and column span. The channel buttons use mode 0 with a
    // step of 1 or -1. The double ampersand shows as a single one, since Qt takes a lone one as a
    // shortcut mark.
    const Edit edits[] = {
        {"bright_btn", QStringLiteral("Brighter "), QStringLiteral("Make the image brighter"), 65, 0, 0, 0, 3, 0, 0, 3},
        {"dark_btn", QStringLiteral("Darker"), QStringLiteral("Make the image darker."), 65, 0, 0, 0, 4, 1, 0, 3},
        {"r_up_btn", QStringLiteral("+"), QStringLiteral("Increase the Red level."), 66, 1, 0, 0, 0, 3, 0, 1},
        {"r_down_btn", QStringLiteral("-"), QStringLiteral("Decrease Red level."), 66, -1, 0, 0, 0, 4, 0, 1},
        {"g_up_btn", QStringLiteral("+"), QStringLiteral("Increase Green level."), 66, 0, 1, 0, 0, 3, 1, 1},
        {"g_down_btn", QStringLiteral("-"), QStringLiteral("Decrease Green level."), 66, 0, -1, 0, 0, 4, 1, 1},
        {"b_up_btn", QStringLiteral("+"), QStringLiteral("Increase Blue  level."), 66, 0, 0, 1, 0, 3, 2, 1},
        {"b_down_btn", QStringLiteral("-"), QStringLiteral("Decrease Blue level."), 66, 0, 0, -1, 0, 4, 2, 1},
        {"gray_btn", QStringLiteral("Grayscale"), QStringLiteral("Convert the Image to scales of gray."), 68, 0, 0, 0, 1, 6, 0, 3},
        {"bw_btn", QStringLiteral("Black&&White"), QStringLiteral("Convert the image to Black and White."), 69, 0, 0, 0, 2, 7, 0, 3},
    };
    for (const Edit &e : edits) {
        QPushButton *b = button(e.name, e.caption, e.hint, e.tag);
        grid->addWidget(b, e.row, e.column, 1, e.span);
        // The entry is captured by value because the table is local and is gone when the button is
        // clicked.
        connect(b, &QPushButton::clicked, this, [this, e] { set_colors(e.r, e.g, e.b, e.mode); });
    }
    int column = 0;
    // Row 2 holds the letters, above the plus buttons in row 3 and the minus buttons in row 4, so
    // the order here must match the columns in the table.
    for (const char *channel : {"R", "G", "B"})
        grid->addWidget(new QLabel(QLatin1String(channel), colors_panel), 2, column++, Qt::AlignCenter);
    QPushButton *rotate = button("rotate_img_btn", QStringLiteral("Rotate Image"),
                                 QStringLiteral("Rotate the Image clockwise. 90degrees"), 67);
    grid->addWidget(rotate, 5, 0, 1, 3);
    connect(rotate, &QPushButton::clicked, this, [this] { rotate_img_btnClick(); });
    QPushButton *wallpaper = button("wallpaper_btn", QStringLiteral("Set Wallpaper"),
                                    QStringLiteral("Make the image your desktop wallpaper"), 70);
    grid->addWidget(wallpaper, 8, 0, 1, 3);
    connect(wallpaper, &QPushButton::clicked, this, [this] { wallpaper_btnClick(); });
    QPushButton *save = button("Save_file_btn", QStringLiteral("Save to file."),
                               QStringLiteral("Save the image to disk. (BMP, JPEG or PNG)"), 71);
    grid->addWidget(save, 9, 0, 1, 3);
    connect(save, &QPushButton::clicked, this, [this] { Save_file_btnClick(); });
    // The empty row 10 takes the spare height, which keeps the buttons together at the top.
    grid->setRowStretch(10, 1);
    colors_panel->hide();
}

// Applies one edit to picture_ itself, so repeated clicks add up, and saving or setting the
// wallpaper uses the edited picture. Loading the file again brings back its own colours.
void Tpic_frm::set_colors(int R, int G, int B, int Mode)
{
    if (picture_.isNull())
        return;
    // set_status repaints at once, so the text shows although the edit below holds up the event
    // loop.
    set_status(1, QStringLiteral("Working"));
    set_cur(11);
    viewers::ColourEdit edit;
    edit.r = R;
    edit.g = G;
    edit.b = B;
    edit.mode = viewers::ColourMode(Mode);
    picture_ = viewers::apply_colour_edit(picture_, edit);
    // The label scales its pixmap to its own size, so the current fit or zoom stays as it is
    // without a new layout.
    im->setPixmap(QPixmap::fromImage(picture_));
    set_cur(5);
    set_status(1, QStringLiteral("-"));
}

void Tpic_frm::rotate_img_btnClick()
{
    if (picture_.isNull())
        return;
    set_status(1, QStringLiteral("Working"));
    set_cur(11);
    picture_ = rotate_bitmap_90(picture_);
    im->setPixmap(QPixmap::fromImage(picture_));
    // The zoomed or full size was worked out for the old width and height, which the turn swaps,
    // so the view goes back to Fit.
    if (mode_ != ViewMode::Fit) {
        zoom_ = viewers::Zoom();
        mode_ = ViewMode::Fit;
        apply_mode_checks();
    }
    // Needed in Fit mode as well: an 800 x 600 picture is now 600 x 800 and has to be fitted anew.
    do_recalc_if_needed();
    set_cur(5);
    set_status(1, QStringLiteral("-"));
}

bool Tpic_frm::Save_file(const QString &FileName)
{
    return viewers::write_picture(picture_, FileName, outputs_);
}

void Tpic_frm::Save_file_btnClick()
{
    const QString folder = host_.current_folder();
    // The prompter gets a name for the question, its starting values and a function that runs the
    // real dialog. An empty QVariant from that function means cancelled; it becomes an empty
    // string below and ends the command without a message.
    const QVariant answer = prompter_.ask(
        QStringLiteral("save_file"), {{QStringLiteral("folder"), folder}, {QStringLiteral("ext"), QStringLiteral("bmp")}},
        [this, folder]() -> QVariant {
            QFileDialog dialog(this, QString(), folder);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            // A name without an extension takes the chosen kind's.
            const QStringList filters{QStringLiteral("Bitmap (*.bmp)"), QStringLiteral("JPEG (*.jpg *.jpeg *.jpe)"),
                                      QStringLiteral("PNG (*.png)")};
            const QStringList suffixes{QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png")};
            dialog.setNameFilters(filters);
            dialog.setDefaultSuffix(suffixes[0]);
            // The two lists run in parallel: the position of the chosen filter picks the suffix,
            // so both must keep the same order.
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &filter) {
                const qsizetype i = filters.indexOf(filter);
                if (i >= 0)
                    dialog.setDefaultSuffix(suffixes[i]);
            });
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return QVariant();
            return dialog.selectedFiles().first();
        });
    const QString file = answer.toString();
    if (file.isEmpty())
        return;
    // An extension that gives no picture format is refused before anything is written, and the
    // message names the kinds that work. The other message is for a write that failed.
    if (viewers::picture_format_for_name(file).isEmpty())
        prompter_.error(QStringLiteral("Could not save the image to the file:\r") + file +
                                   QStringLiteral("\rPictures are saved as BMP (.bmp), JPEG (.jpg) or PNG (.png) files."));
    else if (!Save_file(file))
        prompter_.error(QStringLiteral("Could not save the image to the file:\r") + file);
    host_.refresh_file_list();
}

// Writes the shown picture, edits included, to the wallpaper path and then asks the desktop to use
// it. The steps fail with different messages because the file stays on disk when just the last one
// fails.
void Tpic_frm::wallpaper_btnClick()
{
    if (picture_.isNull())
        return;
    auto &prompter = prompter_;
    const QString path = viewers::wallpaper_path();
    // from_container_ is set by load_file after a successful decryption. Asking comes before
    // write_bmp, so a refusal leaves no unencrypted copy behind.
    if (from_container_ &&
        !prompter.confirm(QStringLiteral("This picture was decrypted from an encrypted file.\rTo become the wallpaper it is written to the disk unencrypted:\r") +
                          path + QStringLiteral("\r\rDo you want to go on?")))
        return;
    if (path.isEmpty() || !viewers::write_bmp(picture_, path, true, outputs_)) {
        prompter.error(QStringLiteral("Could not set the wallpaper.\rFile:") + path +
                       QStringLiteral(" could not be saved to disk."));
        return;
    }
    // The file has been written by now, so this is told as information with its path, not as a
    // failed save.
    if (!viewers::apply_wallpaper(path))
        prompter.information(QStringLiteral("The picture was saved to:\r") + path +
                             QStringLiteral("\rbut this desktop did not take it as its wallpaper."));
}
