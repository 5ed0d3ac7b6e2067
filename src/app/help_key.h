#pragma once

// F1 in the program's other windows (options, viewers, archive and mail
// windows, dialogs): the main window reads its own keys, every other
// window of the program has its F1 answered here.

#include <QObject>

#include <functional>

class QWidget;

namespace app {

class HelpKey : public QObject {
public:
    // main: the window whose keys are its own; on_f1 opens the help of
    // the control in focus. Watches the whole application while it lives
    // (it is a child of main).
    HelpKey(QWidget *main, std::function<void()> on_f1);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *main_;
    std::function<void()> on_f1_;
};

}  // namespace app
