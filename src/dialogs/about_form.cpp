/*
 * Shows product details and the machine's memory figures, and opens the mail program or the
 * browser when one of two labels is clicked. The constructor builds the widgets, reads the figures
 * once and has about_system_lines format them, so an open window does not follow later changes.
 * Labels send no click signal, so an event filter catches the mouse releases and calls the
 * matching click method. Both methods report a failed opening through the prompter.
 */
#include "dialogs/about_form.h"

#include "platform/process.h"
#include "platform/prompter.h"
#include "looks/image_list.h"
#include "looks/cursor_source.h"
#include "dialogs/splash.h"
#include "utilities/some_utility_functions.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace settings {

// The division by 1024 only shifts the exponent, so halves stay exact, and nearbyint rounds by the
// current mode, by default halves to even. Thus 1536 bytes (1.5) give 2, 2560 bytes (2.5) also
// give 2, and 512 bytes (0.5) give 0.
qint64 bytes_to_kb(qint64 bytes)
{
    return static_cast<qint64>(std::nearbyint(static_cast<long double>(bytes) / 1024.0L));
}

// Only formats what it is given and queries nothing itself. A total of 524288 bytes becomes "Total
// memory: 512 KB"; the load is already a percentage, so 37 becomes "Percent load: 37%" without
// conversion.
AboutSystemLines about_system_lines(const platform::MemoryStatus &memory,
                                    const platform::SystemInfo &system)
{
    const auto kb = [](qint64 bytes) { return int_to_str_thousands(bytes_to_kb(bytes)) + " KB"; };
    AboutSystemLines l;
    l.platform = system.platform + " " + system.processor;
    l.total_memory = "Total memory: " + kb(memory.total_phys);
    l.available = "Available memory: " + kb(memory.avail_phys);
    l.load = "Percent load: " + int_to_str_thousands(memory.memory_load) + "%";
    l.virtual_total = "Virtual memory: " + kb(memory.total_virtual);
    l.virtual_avail = "Available Virtual: " + kb(memory.avail_virtual);
    return l;
}

// The subject ends with the program's version, so a received comment shows which one it is about.
// The body field is left empty for the user to fill in.
QString about_mail_link(const QString &address)
{
    return "mailto:" + address + "?subject=" + "Comment in respect to Morvane  " + version_text
           + "&body=";
}

}  // namespace settings

// The prompter is kept as a reference and the cursor source as a plain pointer, so both must
// outlive the window.
Tabout_frm::Tabout_frm(platform::Prompter &prompter, QWidget *parent, const looks::CursorSource *cursors)
    : QDialog(parent), prompter_(prompter), cursors_(cursors)
{
    setObjectName("about_frm");
    // Closing an auxiliary window never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle("About Morvane");
    setWindowIcon(settings::program_icon());

    top_pnl = new QFrame(this);
    top_pnl->setObjectName("top_pnl");
    top_pnl->setFrameShape(QFrame::StyledPanel);
    Label2 = new QLabel("Morvane", top_pnl);
    Label2->setObjectName("Label2");
    QFont title = Label2->font();
    // The title is sized relative to the label's default font, so a 10 point default gives 18
    // points.
    title.setPointSize(title.pointSize() + 8);
    title.setBold(true);
    Label2->setFont(title);
    Label3 = new QLabel("Easy to use Maximum Encryption.", top_pnl);
    Label3->setObjectName("Label3");
    Image1 = new QLabel(top_pnl);
    Image1->setObjectName("Image1");
    Image1->setPixmap(settings::program_icon().pixmap(32, 32));
    auto *titles = new QVBoxLayout;
    titles->addWidget(Label2);
    titles->addWidget(Label3);
    auto *top = new QHBoxLayout(top_pnl);
    top->addLayout(titles, 1);
    top->addWidget(Image1);

    version_lbl = new QLabel(this);
    version_lbl->setObjectName("version_lbl");
    kelnorsoft_lbl = new QLabel("KelnorSoft", this);
    kelnorsoft_lbl->setObjectName("kelnorsoft_lbl");
    kelnorsoft_lbl->setToolTip("Click on this to create email to KelnorSoft.");
    www_lbl = new QLabel(web_address, this);
    www_lbl->setObjectName("www_lbl");
    www_lbl->setToolTip("Click on the label to go to our site.");
    // The filter is what makes these labels clickable; the cursor and the style only make them
    // look like links. A further link label needs an entry here and a branch in eventFilter.
    for (QLabel *link : {kelnorsoft_lbl, www_lbl}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
        link->setStyleSheet("color: blue; text-decoration: underline");
    }

    pnl_system_info = new QFrame(this);
    pnl_system_info->setObjectName("pnl_system_info");
    pnl_system_info->setFrameShape(QFrame::StyledPanel);
    auto *sys = new QVBoxLayout(pnl_system_info);
    sys->setSpacing(1);
    // Each call appends its label to the panel's layout, so the order of the calls below is the
    // order of the rows on screen.
    const auto make = [this, sys](const char *name) {
        auto *l = new QLabel(pnl_system_info);
        l->setObjectName(name);
        sys->addWidget(l);
        return l;
    };
    plaf_lbl = make("plaf_lbl");
    ttl_ph_lbl = make("ttl_ph_lbl");
    avl_ph_lbl = make("avl_ph_lbl");
    pct_ld_lbl = make("pct_ld_lbl");
    lbl_vir_ttl = make("lbl_vir_ttl");
    lbl_vir_avl = make("lbl_vir_avl");

    SpeedButton1 = new QPushButton("&Close", this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setToolTip("Close this window.");
    SpeedButton1->setFlat(true);
    // Keeps Enter from pressing Close. Escape still closes the window, as in any QDialog.
    SpeedButton1->setAutoDefault(false);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { close(); });

    auto *links = new QHBoxLayout;
    links->addWidget(kelnorsoft_lbl);
    links->addStretch(1);
    links->addWidget(www_lbl);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(version_lbl);
    bottom->addStretch(1);
    bottom->addWidget(SpeedButton1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top_pnl);
    layout->addLayout(links);
    layout->addWidget(pnl_system_info, 1);
    layout->addLayout(bottom);

    platform::MemoryStatus memory;
    platform::SystemInfo system;
    // The arguments are matched by position, so their order must be kept. The page file figures
    // are fetched along with the rest, but none of the six lines uses them.
    get_system_information(memory.total_phys, memory.avail_phys, memory.memory_load,
                           memory.total_page_file, memory.avail_page_file, memory.total_virtual,
                           memory.avail_virtual, system.processor, system.platform);
    const settings::AboutSystemLines lines = settings::about_system_lines(memory, system);
    plaf_lbl->setText(lines.platform);
    ttl_ph_lbl->setText(lines.total_memory);
    avl_ph_lbl->setText(lines.available);
    pct_ld_lbl->setText(lines.load);
    lbl_vir_ttl->setText(lines.virtual_total);
    lbl_vir_avl->setText(lines.virtual_avail);
    version_lbl->setText(settings::version_text);

    resize(404, 250);
}

void Tabout_frm::kelnorsoft_lblClick()
{
    // A false result is the only sign that no mail program took the link, so the user is told
    // here.
    if (!platform::open_document(settings::about_mail_link(contact_address)))
        prompter_.error(
            "Could not automatically start the email application.\r"
            "The email creation can only be used when a mail program is set up on this desktop.");
}

void Tabout_frm::www_lblClick()
{
    // The busy cursor shows before the browser is asked: the loop turns once.
    www_lbl->setCursor(looks::source_cursor(cursors_, 6, Qt::BusyCursor));
    // Passing this as the context drops the pending call if the window is destroyed before the
    // timer fires, so the lambda cannot touch a dead label.
    QTimer::singleShot(0, this, [this] {
        const bool opened = platform::open_document(web_address);
        // The hand cursor comes back before any error box opens; otherwise the label would look
        // busy for as long as the box stayed up.
        www_lbl->setCursor(Qt::PointingHandCursor);
        if (!opened)
            prompter_.error("Could not open the browser.");
    });
}

bool Tabout_frm::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested first because the cast to QMouseEvent is valid only for mouse events.
    // Returning true below ends the handling of the release; all other events go on to the base
    // class.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == kelnorsoft_lbl) {
            kelnorsoft_lblClick();
            return true;
        }
        if (watched == www_lbl) {
            www_lblClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
