#pragma once

#include <QWidget>

namespace browser {

// The three panels of the browser's status bar, drawn by the frame.
class StatusPanels : public QWidget {
public:
    explicit StatusPanels(QWidget *parent = nullptr);
    void set_text(int panel, const QString &text);
    QString text(int panel) const { return texts_[panel]; }
    // Panel widths: 223, 118, and the rest (at least 50).
    int panel_width(int panel) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString texts_[3];
};

}  // namespace browser
