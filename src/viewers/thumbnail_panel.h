#pragma once

// The pieces the thumbnails window is made of: one thumbnail, and the status
// bar panel that shows a count or a percentage bar.

#include "engine/password_bytes.h"

#include <QCursor>
#include <QFrame>
#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;
namespace viewers {
class PictureShower;
}

// One thumbnail: the JPEG shown, the file it was made from, and for a
// container the password it was decrypted with (held only here, wiped when
// the thumbnail goes).
class TPanelaki : public QFrame {
    Q_OBJECT
public:
    // arrow: the program's arrow cursor over the panel and its picture.
    TPanelaki(QWidget *parent, int width, int height, const QCursor &arrow);
    ~TPanelaki() override;

    void get_panelaki_info(bool &Encrypted, QString &FileName, int &Index, engine::PasswordBytes &Password) const;
    void set_panelaki_selected(bool Selected);

    // What the thumbnail was made from: the file (a container when
    // encrypted, with the password it was decrypted with), the extension of
    // its picture, the shrink factor and the JPEG quality of the thumbnail.
    void set_origin(const QString &FileName, const QString &Ext, bool Encrypted, const engine::PasswordBytes &Password,
                    int Factor, int Quality);
    // Shows the thumbnail's JPEG (of thumb_bytes bytes) decoded into
    // picture, of picture_size, fitted into the panel; hint: the file name as
    // its hint.
    void show_thumbnail(const QImage &picture, const QSize &picture_size, int thumb_bytes, bool hint);
    // The file was renamed or moved to FileName.
    void rename(const QString &FileName, bool hint);
    // Opens the file in viewer at the thumbnail's index.
    void show_in(viewers::PictureShower &viewer) const;
    // The panel's slot in the thumbnails' holder; shows it there.
    void place_at(const QPoint &slot);

    QString file_name() const { return file_name_; }
    QString ext() const { return ext_; }
    bool encrypted() const { return encrypted_; }
    bool selected() const { return selected_; }
    int panel_id() const { return panel_id_; }
    void set_panel_id(int id) { panel_id_ = id; }
    int shrink_factor() const { return shrink_factor_; }
    int jpeg_quality() const { return jpeg_quality_; }
    int thumb_size() const { return thumb_size_; }
    QSize picture_size() const { return picture_size_; }
    int slot_top() const { return slot_top_; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // A mouse button went down on the thumbnail.
    void pressed(TPanelaki *panel, Qt::MouseButton button);
    // A double click asks for the picture of thumbnail id.
    void open_requested(int id);

private:
    QLabel *image = nullptr;
    QCursor arrow_;
    bool selected_ = false;
    int shrink_factor_ = 0;
    int jpeg_quality_ = 0;
    int panel_id_ = 0;
    bool encrypted_ = false;
    engine::PasswordBytes password_;
    int thumb_size_ = 0;
    int slot_top_ = 0;
    int slot_left_ = 0;
    QString file_name_;
    QString ext_;
    QSize picture_size_;  // size of the thumbnail's picture
};

// Panel 1 of the status bar: a count text, or a bar for a percentage.
class PercentPanel : public QWidget {
    Q_OBJECT
public:
    explicit PercentPanel(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return text_; }
    // The percentage the text asks a bar for (1..999), 0 for a text.
    static int bar_percent(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
};
