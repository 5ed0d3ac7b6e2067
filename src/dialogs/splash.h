#pragma once

// The splash window shown while the program starts.

#include <QWidget>

class QLabel;
class QTimer;

namespace settings {
// The version line the splash and the about window show.
inline const QString version_text = QStringLiteral("Version 4.03.01");
// Where the resource bundle keeps the splash picture, once registered under
// the root splash_resource_root.
inline const QString splash_resource_root = QStringLiteral("/mvn_res");
inline const QString splash_resource_path = QStringLiteral(":/mvn_res/MVNBMP");
}  // namespace settings

class Tsplash_frm : public QWidget {
    Q_OBJECT
public:
    // resource_file: the resource bundle; by default "mvn_res.dll" in the
    // program's folder. Without it the splash shows no picture.
    explicit Tsplash_frm(QWidget *parent = nullptr, const QString &resource_file = QString());
    ~Tsplash_frm() override;

    bool timer_on() const;
    bool has_picture() const;
    // Lets events run until the timer has switched itself off (at once when
    // it is off already).
    void wait_for_timer();

signals:
    void timer_switched_off();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *Image1 = nullptr;
    QLabel *lbl_ver = nullptr;
    QTimer *Timer1 = nullptr;

    void switch_timer_off();
    void close_now();
};
