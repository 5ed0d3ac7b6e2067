#pragma once

// The pieces the thumbnails window is made of: one thumbnail, and the status
// bar panel that shows a count or a percentage bar.

#include "engine/password_bytes.h"

#include <QFrame>
#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;

// One thumbnail: the JPEG shown, the file it was made from, and for a
// container the password it was decrypted with (held only here, wiped when
// the thumbnail goes).
class TPanelaki : public QFrame {
    Q_OBJECT
public:
    TPanelaki(QWidget *parent, int width, int height);
    ~TPanelaki() override;

    void get_panelaki_info(bool &Encrypted, QString &FileName, int &Index, engine::PasswordBytes &Password) const;
    void set_panelaki_selected(bool Selected);

    QLabel *image = nullptr;
    int selected = 0;
    int shrink_factor = 0;
    int jpeg_quality = 0;
    int panel_id = 0;
    bool encrypted = false;
    engine::PasswordBytes password;
    int thumb_size = 0;
    int slot_top = 0;
    int slot_left = 0;
    QString file_name;
    QString ext;
    QSize picture_size;  // size of the thumbnail's picture

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // A mouse button went down on the thumbnail.
    void pressed(TPanelaki *panel, Qt::MouseButton button);
    // A double click asks for the picture of thumbnail id.
    void open_requested(int id);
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
