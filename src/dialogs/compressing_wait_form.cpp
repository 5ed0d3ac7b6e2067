/*
 * Shows one line of status text in a small tool window, for a caller that is busy with long work.
 */
#include "dialogs/compressing_wait_form.h"

#include <QLabel>
#include <QVBoxLayout>

Tcompressing_wait_frm::Tcompressing_wait_frm(QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName("compressing_wait_frm");
    // Closing an auxiliary window never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle("Working...");
    st_lbl = new QLabel(this);
    st_lbl->setObjectName("st_lbl");
    st_lbl->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(st_lbl);
    resize(249, 30);
}

Tcompressing_wait_frm::~Tcompressing_wait_frm()
{
}

void Tcompressing_wait_frm::set_status(const QString &text)
{
    st_lbl->setText(text);
    // setText only schedules a paint, which would wait while the caller keeps the event loop from
    // running.
    st_lbl->repaint();
}
