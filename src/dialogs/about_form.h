#pragma once

// The about window: product, version, maker's links and this machine's
// figures.

#include "platform/system_info.h"

#include <QDialog>

namespace platform {
class Prompter;
}

class QFrame;
class QLabel;
class QPushButton;
namespace looks {
class CursorSource;
}

namespace settings {

// The system panel's texts.
struct AboutSystemLines {
    QString platform;        // plaf_lbl
    QString total_memory;    // ttl_ph_lbl
    QString available;       // avl_ph_lbl
    QString load;            // pct_ld_lbl
    QString virtual_total;   // lbl_vir_ttl
    QString virtual_avail;   // lbl_vir_avl
};
AboutSystemLines about_system_lines(const platform::MemoryStatus &memory,
                                    const platform::SystemInfo &system);

// Bytes as whole KB, rounded to the nearest (halves to even).
qint64 bytes_to_kb(qint64 bytes);

// The mail link: "mailto:" + address + the subject of a comment.
QString about_mail_link(const QString &address);

}  // namespace settings

class Tabout_frm : public QDialog {
    Q_OBJECT
public:
    // cursors (not owned, may be null): the program's busy cursor while the
    // site opens.
    explicit Tabout_frm(platform::Prompter &prompter, QWidget *parent = nullptr,
                        const looks::CursorSource *cursors = nullptr);

    void kelnorsoft_lblClick();
    void www_lblClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    platform::Prompter &prompter_;
    // The maker's contact address and web address (settings of this window).
    QString contact_address = QStringLiteral("kelnorsoft@example.com");
    QString web_address = QStringLiteral("https://www.example.com/kelnorsoft");

    QFrame *top_pnl = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *version_lbl = nullptr;
    QLabel *kelnorsoft_lbl = nullptr;
    QLabel *www_lbl = nullptr;
    const looks::CursorSource *cursors_ = nullptr;
    QFrame *pnl_system_info = nullptr;
    QLabel *plaf_lbl = nullptr;
    QLabel *ttl_ph_lbl = nullptr;
    QLabel *avl_ph_lbl = nullptr;
    QLabel *pct_ld_lbl = nullptr;
    QLabel *lbl_vir_ttl = nullptr;
    QLabel *lbl_vir_avl = nullptr;
    QPushButton *SpeedButton1 = nullptr;
};
