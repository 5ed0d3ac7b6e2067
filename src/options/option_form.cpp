/*
 * Builds the options window in code and keeps its controls and the program's settings in step. The
 * constructor makes the pages, connects them, reads the stored options and shows them; from then
 * on a changed control writes its setting, and a change in the settings runs show_settings, which
 * fills the controls again. Check boxes are made from the settings tables and found later by
 * object name, so the names in those tables tie the parts together. Showing the window holds the
 * settings' changes and closing it releases them, while FormDestroy stores the options.
 */
#include "options/option_form.h"

#include "cipher/CXcipher_table.h"
#include "platform/prompter.h"
#include "settings/app_lock_link.h"
#include "settings/app_lock_page.h"
#include "help/help_entries.h"
#include "looks/image_list.h"
#include "looks/key_preview.h"
#include "settings/my_registry.h"
#include "settings/options_host.h"
#include "dialogs/pass_form.h"
#include "settings/program_settings.h"
#include "settings/shell_integration.h"
#include "settings/show_boxes.h"
#include "settings/wipe_passes.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFontDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The window's starting size, also handed to the settings as the size to read and write the
// options with.
constexpr int kWidth = 540;
constexpr int kHeight = 400;

// Names a control after its member and gives it its live-help id.
template <typename W>
W *named(W *w, const char *name, int tag = 0)
{
    // The object name is more than a label: check_box and option_button find controls by it. A tag
    // of 0 leaves the control without a help id.
    w->setObjectName(QString::fromLatin1(name));
    if (tag != 0)
        settings::set_help_id(w, tag);
    return w;
}

// The check boxes of one page from the option and main-key tables, in
// their rows' order.
std::vector<QCheckBox *> make_check_boxes(settings::OptionPage page, QWidget *parent)
{
    // Holds pointers into the two tables, so the tables must stay in place until the boxes are
    // made. A row without a caption has no check box and is passed over.
    std::vector<const settings::OptionBox *> boxes;
    for (const settings::OptionDescriptor &d : settings::option_table())
        if (d.box.caption && d.box.page == page)
            boxes.push_back(&d.box);
    for (const settings::MainDescriptor &d : settings::main_table())
        if (d.box.caption && d.box.page == page)
            boxes.push_back(&d.box);
    // The sort is stable, so boxes with the same row number keep the order they were gathered in,
    // the option table's before the main table's.
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const auto *a, const auto *b) { return a->row < b->row; });
    std::vector<QCheckBox *> made;
    for (const settings::OptionBox *b : boxes)
        made.push_back(named(new QCheckBox(QString::fromUtf8(b->caption), parent), b->control, b->help));
    return made;
}

QCheckBox *make_check_box(QWidget *parent, const char *name, const QString &caption, int tag)
{
    return named(new QCheckBox(caption, parent), name, tag);
}

QPushButton *push_button(QWidget *parent, const char *name, const QString &caption, int tag)
{
    auto *b = named(new QPushButton(caption, parent), name, tag);
    // In a dialog push buttons are auto-default, so Enter in a text box could press one of them.
    // Turning that off keeps Enter from starting an action the user did not choose.
    b->setAutoDefault(false);
    return b;
}

// Stacks the controls of a page in their order.
void add_widgets(QBoxLayout *layout, const std::vector<QCheckBox *> &widgets)
{
    for (QWidget *w : widgets)
        layout->addWidget(w);
}

QString delay_text(int seconds)
{
    return QStringLiteral("Slide show delay between picture loading is: %1 secs").arg(seconds);
}

}  // namespace

// The host and the password dialog may be null and are tested before each use. The cast to QObject
// yields null both for no host and for a host that is not a QObject; host_is_object_ keeps the
// result of that test from the start. The controls must exist before FormCreate, which fills them.
Toptions_frm::Toptions_frm(settings::ProgramSettings &settings, platform::Prompter &prompter,
                           settings::OptionsHost *host, Tpass_frm *password_dialog, QWidget *parent)
    : QDialog(parent),
      settings_(settings),
      prompter_(prompter),
      host_(host),
      host_object_(dynamic_cast<QObject *>(host)),
      host_is_object_(host_object_ != nullptr),
      password_dialog_(password_dialog),
      app_lock_page_(settings.outputs()),
      lock_link_(&app_lock_page_)
{
    build();
    FormCreate();
}

Toptions_frm::~Toptions_frm()
{
    // Its last writes are no longer shown.
    disconnect(&settings_, nullptr, this, nullptr);
    // FormClose normally ends the hold; this covers a window destroyed while it is still open, so
    // that the hold does not outlast it.
    if (holding_changes_)
        settings_.release_changes();
    // Skipped when FormDestroy has already stored the options. A write that failed left written_
    // false, so it is tried once more here and its messages are shown.
    if (!written_)
        settings::show_boxes(prompter_, FormDestroy().boxes);
}

// The order of the steps matters: page() pairs each page with a category button made before it,
// the popup menu loop needs the pages and the bottom panel, and connect_controls looks up check
// boxes by name and so must come after they are all made.
void Toptions_frm::build()
{
    setObjectName(QStringLiteral("options_frm"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(Qt::Tool);

    // Category buttons on the left.
    btns_pnl = named(new QFrame(this), "btns_pnl");
    btns_pnl->setFrameShape(QFrame::StyledPanel);
    auto *btns_layout = new QVBoxLayout(btns_pnl);
    category_group_ = new QButtonGroup(this);
    category_group_->setExclusive(true);
    auto category = [&](const char *name, const QString &caption) {
        auto *b = named(new QToolButton(btns_pnl), name);
        b->setText(caption);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        category_group_->addButton(b);
        btns_layout->addWidget(b);
        return b;
    };
    files_btn = category("files_btn", QStringLiteral("Files"));
    interface_btn = category("interface_btn", QStringLiteral("Interface"));
    directory_btn = category("directory_btn", QStringLiteral("Shell view"));
    image_btn = category("image_btn", QStringLiteral("Images"));
    advanced_btn = category("advanced_btn", QStringLiteral("Advanced"));
    AppLock_btn = category("AppLock_btn", QStringLiteral("App. Lock"));
    btns_layout->addStretch(1);

    // The pages share one place; the one of the button down is shown.
    auto *pages_area = new QWidget(this);
    auto *pages_layout = new QGridLayout(pages_area);
    pages_layout->setContentsMargins(0, 0, 0, 0);
    // Makes a page with its title on top and a vertical layout, which the build functions then
    // fill. It also records the page with its button in pages_, the list show_page works from.
    auto page = [&](const char *name, const QString &title, QToolButton *button) {
        auto *p = named(new QFrame(pages_area), name);
        p->setFrameShape(QFrame::StyledPanel);
        auto *layout = new QVBoxLayout(p);
        auto *top = new QFrame(p);
        top->setFrameShape(QFrame::StyledPanel);
        auto *top_layout = new QHBoxLayout(top);
        top_layout->setContentsMargins(2, 2, 2, 2);
        auto *label = new QLabel(title, top);
        label->setAlignment(Qt::AlignCenter);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        top_layout->addWidget(label);
        layout->addWidget(top);
        // Pages go into the same grid cell, so they would lie on top of each other if show_page
        // did not hide all but one.
        pages_layout->addWidget(p, 0, 0);
        pages_.emplace_back(button, p);
        return p;
    };

    // Files.
    files_pnl = page("files_pnl", QStringLiteral("File options of Morvane"), files_btn);
    build_files_page();

    // Interface.
    interface_pnl =
        page("interface_pnl", QStringLiteral("Interface options of Morvane"), interface_btn);
    build_interface_page();

    // Shell view.
    directory_pnl =
        page("directory_pnl", QStringLiteral("Shell options of Morvane"), directory_btn);
    build_shell_view_page();

    // Images.
    image_pnl = page("image_pnl", QStringLiteral("Image options of Morvane"), image_btn);
    build_images_page();

    // Advanced.
    advanced_pnl =
        page("advanced_pnl", QStringLiteral("Advanced options of Morvane"), advanced_btn);
    build_advanced_page();

    // Application lock.
    appLock_pnl = page("appLock_pnl", QStringLiteral("Application Lock options of Morvane"),
                       AppLock_btn);
    build_app_lock_page();

    build_bottom_panel();

    auto *middle = new QHBoxLayout;
    middle->addWidget(btns_pnl);
    middle->addWidget(pages_area, 1);
    auto *top = new QVBoxLayout(this);
    // Without this the layout would force a minimum size on the window, and the resize in
    // FormCreate could not go below what the pages ask for.
    top->setSizeConstraint(QLayout::SetNoConstraint);
    top->addLayout(middle, 1);
    top->addWidget(bottom_pnl);

    // The popup menu on the panels and the buttons.
    std::vector<QWidget *> with_menu = {btns_pnl, bottom_pnl, ok_btn, start_li_help_btn};
    for (const auto &[button, p] : pages_) {
        with_menu.push_back(button);
        with_menu.push_back(p);
    }
    // The signal gives the position in the clicked widget's own coordinates, so each connection
    // captures its widget to turn that into a screen position.
    for (QWidget *w : with_menu) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &at) { options_pop_menu->popup(w->mapToGlobal(at)); });
    }

    connect_controls();
    // Escape ends in close() like the Ok button, so the application lock's check in closeEvent is
    // run for both.
    settings::close_on_escape(this);
}

// The page of file options.
void Toptions_frm::build_files_page()
{
    // page() gives each page a QVBoxLayout, which is what makes this cast and the same one in the
    // other build functions valid.
    auto *l = static_cast<QVBoxLayout *>(files_pnl->layout());
    add_widgets(l, make_check_boxes(settings::OptionPage::files, files_pnl));
    l->addStretch(1);
}

// The page of interface options and the toolbar style.
void Toptions_frm::build_interface_page()
{
    auto *l = static_cast<QVBoxLayout *>(interface_pnl->layout());
    add_widgets(l, make_check_boxes(settings::OptionPage::interface, interface_pnl));
    gb_toolbar_style = named(new QGroupBox(QStringLiteral("Toolbar style:"), interface_pnl),
                             "gb_toolbar_style");
    auto *g = new QHBoxLayout(gb_toolbar_style);
    rb_funky = named(new QRadioButton(QStringLiteral("Colorful"), gb_toolbar_style),
                     "rb_funky", 72);
    // The setting has one Boolean for the two buttons. As radio buttons with the same parent they
    // exclude each other, so pressing this one releases rb_funky, whose toggled signal then writes
    // the setting.
    rb_boring = named(new QRadioButton(QStringLiteral("Serious"), gb_toolbar_style),
                      "rb_boring", 73);
    g->addWidget(rb_funky);
    g->addWidget(rb_boring);
    l->addWidget(gb_toolbar_style);
    l->addStretch(1);
}

// The shell view page: list colour and font, thumbnail loading, menus and file types.
void Toptions_frm::build_shell_view_page()
{
    auto *l = static_cast<QVBoxLayout *>(directory_pnl->layout());
    auto *colours =
        new QGroupBox(QStringLiteral("Directory Tree Color and font."), directory_pnl);
    auto *cl = new QHBoxLayout(colours);
    btn_stv_back = push_button(colours, "btn_stv_back", QStringLiteral("Set Color"), 58);
    btn_stv_fnt = push_button(colours, "btn_stv_fnt", QStringLiteral("Set Font"), 58);
    pnl_shLV_face = named(new QLabel(QStringLiteral("Sample"), colours), "pnl_shLV_face");
    pnl_shLV_face->setAlignment(Qt::AlignCenter);
    pnl_shLV_face->setFrameShape(QFrame::StyledPanel);
    // Makes the label paint its palette's window colour, which set_sample_colour changes to show
    // the sample.
    pnl_shLV_face->setAutoFillBackground(true);
    cl->addWidget(btn_stv_back);
    cl->addWidget(btn_stv_fnt);
    cl->addWidget(pnl_shLV_face, 1);

    auto *thumbs = new QGroupBox(QStringLiteral("Thumbnail Loading"), directory_pnl);
    auto *tl = new QVBoxLayout(thumbs);
    // The boxes are children of the group box and not of the page itself; findChild still reaches
    // them because it searches all levels.
    add_widgets(tl, make_check_boxes(settings::OptionPage::shell_view, thumbs));

    auto *menu = new QGroupBox(QStringLiteral("Context Menu Intergration"), directory_pnl);
    auto *ml = new QHBoxLayout(menu);
    btn_menu_integrate =
        push_button(menu, "btn_menu_integrate", QStringLiteral("Intergrate in the menu"), 801);
    btn_menu_Deintegrate =
        push_button(menu, "btn_menu_Deintegrate", QStringLiteral("Remove from Menu"), 801);
    ml->addWidget(btn_menu_integrate);
    ml->addWidget(btn_menu_Deintegrate);

    auto *assoc = new QGroupBox(QStringLiteral("File associations"), directory_pnl);
    auto *al = new QHBoxLayout(assoc);
    btn_associate =
        push_button(assoc, "btn_associate", QStringLiteral("Associate file extensions."), 801);
    btn_disassociate = push_button(assoc, "btn_disassociate",
                                   QStringLiteral("Disassociate file extensions."), 801);
    al->addWidget(btn_associate);
    al->addWidget(btn_disassociate);

    l->addWidget(colours);
    l->addWidget(thumbs);
    l->addWidget(menu);
    l->addWidget(assoc);
    l->addStretch(1);
}

// The page of image options and the slide show.
void Toptions_frm::build_images_page()
{
    auto *l = static_cast<QVBoxLayout *>(image_pnl->layout());
    // Made before the slider so that the Tab key, which follows the order of creation, visits the
    // boxes first.
    const std::vector<QCheckBox *> boxes =
        make_check_boxes(settings::OptionPage::images, image_pnl);
    auto *slide = new QGroupBox(image_pnl);
    auto *sl = new QVBoxLayout(slide);
    tb_show_delay = named(new QSlider(Qt::Horizontal, slide), "tb_show_delay", 81);
    // The slider limits what it is given: a stored delay of 45 shows as 30, and the valueChanged
    // signal then writes 30 to the settings.
    tb_show_delay->setRange(1, 30);
    tb_show_delay->setTickPosition(QSlider::TicksBelow);
    Label10 = named(new QLabel(slide), "Label10", 81);
    sl->addWidget(tb_show_delay);
    sl->addWidget(Label10);
    set_thumb_size_btn = push_button(image_pnl, "set_thumb_size_btn",
                                     QStringLiteral("&Set thumbnail size."), 47);
    add_widgets(l, boxes);
    l->addWidget(slide);
    l->addWidget(set_thumb_size_btn, 0, Qt::AlignLeft);
    l->addStretch(1);
}

// The advanced page: threads, names, passwords, the cipher and the wipe passes.
void Toptions_frm::build_advanced_page()
{
    auto *l = static_cast<QVBoxLayout *>(advanced_pnl->layout());
    auto *boxes = new QGridLayout;
    int row = 0;
    for (QCheckBox *b : make_check_boxes(settings::OptionPage::advanced, advanced_pnl))
        boxes->addWidget(b, row++, 0);

    gr_box_algorithms = named(
        new QGroupBox(QStringLiteral("Encryption Algorithm"), advanced_pnl),
        "gr_box_algorithms", 83);
    auto *gl = new QGridLayout(gr_box_algorithms);
    // One choice per cipher, down columns of three.
    constexpr int column_height = 3;
    for (const cipher::CipherRow &c : cipher::cipher_table()) {
        // The count of buttons made so far is the new button's index, so it is read before the
        // button is added. The fourth cipher has index 3 and goes to row 0 of column 1; the fifth
        // has 4 and goes to row 1 of that column.
        const int i = int(cipher_buttons_.size());
        auto *r = named(new QRadioButton(QString::fromLatin1(c.caption), gr_box_algorithms), c.control, 83);
        gl->addWidget(r, i % column_height, i / column_height);
        // Keeps the cipher's code beside its button; set_cipher and the toggled handlers go by
        // this code and not by the button's position.
        cipher_buttons_.emplace_back(c.code, r);
    }

    auto *wipe = new QGroupBox(QStringLiteral("Wipe"), advanced_pnl);
    auto *wl = new QGridLayout(wipe);
    ud1 = named(new QSpinBox(wipe), "ud1", 52);
    // As with the slider, a stored number outside the range is brought to the nearer end, and the
    // change is written back.
    ud1->setRange(settings::min_wipe_passes, settings::max_wipe_passes);
    Label2 = named(new QLabel(wipe), "Label2", 52);
    Lbl_file_wipe = named(
        new QLabel(QStringLiteral("How many times to overwrite a file when wiping."), wipe),
        "Lbl_file_wipe", 52);
    Lbl_file_wipe->setWordWrap(true);
    wl->addWidget(ud1, 0, 0);
    wl->addWidget(Label2, 0, 1);
    wl->addWidget(Lbl_file_wipe, 1, 0, 1, 2);

    auto *groups = new QHBoxLayout;
    groups->addWidget(gr_box_algorithms, 3);
    groups->addWidget(wipe, 2);
    l->addLayout(boxes);
    l->addLayout(groups);
    l->addStretch(1);
}

// The application lock page.
void Toptions_frm::build_app_lock_page()
{
    auto *l = static_cast<QVBoxLayout *>(appLock_pnl->layout());
    // at(0) throws when the tables hold no check box for this page. Only the first box is used, so
    // a second one would be made but not laid out.
    cb_application_lock = make_check_boxes(settings::OptionPage::app_lock, appLock_pnl).at(0);
    auto *note = new QLabel(
        QStringLiteral("When enabled, application lock will require from the user to enter a "
                       "password in order to start the application. "),
        appLock_pnl);
    note->setWordWrap(true);
    enable_pass_change_btn =
        push_button(appLock_pnl, "enable_pass_change_btn",
                    QStringLiteral("Change the application lock password"), 78);
    gb_passwords = named(
        new QGroupBox(QStringLiteral("Change the application lock password."), appLock_pnl),
        "gb_passwords");
    auto *pl = new QGridLayout(gb_passwords);
    // Both boxes have the same limit of 16 characters, so neither cuts short a password that the
    // other would hold in full. Their characters start hidden, and visible_entryClick changes the
    // two together.
    ed1 = named(new QLineEdit(gb_passwords), "ed1", 76);
    ed1->setMaxLength(16);
    ed1->setEchoMode(QLineEdit::Password);
    retype_pass_lbl = named(new QLabel(QStringLiteral("Retype the password"), gb_passwords),
                            "retype_pass_lbl");
    ed2 = named(new QLineEdit(gb_passwords), "ed2", 76);
    ed2->setMaxLength(16);
    ed2->setEchoMode(QLineEdit::Password);
    visible_entry = make_check_box(gb_passwords, "visible_entry",
                              QStringLiteral("Show password entry."), 79);
    set_new_password =
        push_button(gb_passwords, "set_new_password", QStringLiteral("&Set the password"), 77);
    pl->addWidget(new QLabel(QStringLiteral("Enter the new application lock password"),
                             gb_passwords),
                  0, 0);
    pl->addWidget(ed1, 0, 1);
    pl->addWidget(retype_pass_lbl, 1, 0);
    pl->addWidget(ed2, 1, 1);
    pl->addWidget(visible_entry, 2, 0);
    pl->addWidget(set_new_password, 2, 1);
    l->addWidget(cb_application_lock);
    l->addWidget(note);
    l->addWidget(enable_pass_change_btn, 0, Qt::AlignLeft);
    // Whether this group or the button above it is seen is decided by show_settings from the
    // lock's setting.
    l->addWidget(gb_passwords);
    l->addStretch(1);
}

// The bottom panel with the live-help and Ok buttons, and the popup menu.
void Toptions_frm::build_bottom_panel()
{
    bottom_pnl = named(new QFrame(this), "bottom_pnl");
    bottom_pnl->setFrameShape(QFrame::StyledPanel);
    auto *bottom = new QHBoxLayout(bottom_pnl);
    start_li_help_btn = named(new QToolButton(bottom_pnl), "start_li_help_btn", 7);
    start_li_help_btn->setText(QStringLiteral("Start Live help"));
    start_li_help_btn->setToolTip(QStringLiteral("Start/Stop live help."));
    start_li_help_btn->setCheckable(true);
    start_li_help_btn->setAutoRaise(true);
    start_li_help_btn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    start_li_help_btn->setIcon(settings::image_list_icon(settings::kLiveHelpOffImage));
    ok_btn = push_button(bottom_pnl, "ok_btn", QStringLiteral("&Ok "), 0);
    ok_btn->setToolTip(QStringLiteral("Save the options and close the window."));
    bottom->addWidget(start_li_help_btn);
    bottom->addStretch(1);
    bottom->addWidget(ok_btn);

    // The window is the menu's parent and deletes it; one menu serves all the panels and buttons
    // that build connects to it.
    options_pop_menu = named(new QMenu(this), "options_pop_menu");
    OptionsEnableLiveHelp1 = options_pop_menu->addAction(QStringLiteral("Enable Live Help."));
    OptionsEnableLiveHelp1->setObjectName(QStringLiteral("OptionsEnableLiveHelp1"));
}

// The controls' handlers.
void Toptions_frm::connect_controls()
{
    // buttonClicked is sent for the user's clicks and not for setChecked, so code that checks a
    // button must call show_page itself. The cast holds because category() adds nothing but tool
    // buttons to the group.
    connect(category_group_, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton *b) { show_page(static_cast<QToolButton *>(b)); });
    connect(ok_btn, &QPushButton::clicked, this, [this] { close(); });
    connect(tb_show_delay, &QSlider::valueChanged, this, [this] { tb_show_delayChange(); });
    connect(ud1, &QSpinBox::valueChanged, this, [this] { ud1Click(); });
    connect(btn_stv_back, &QPushButton::clicked, this, [this] { btn_stv_backClick(); });
    connect(btn_stv_fnt, &QPushButton::clicked, this, [this] { btn_stv_fntClick(); });
    // Listens to clicked, which setChecked does not send, so the host hears of the user's clicks
    // but not of show_settings filling the box. FormCreate tells it the starting state.
    connect(check_box("cb_show_button_captions"), &QCheckBox::clicked, this, [this](bool on) {
        if (host())
            host()->show_captions(on);
    });
    // The settings follow the controls as they change.
    for (const settings::OptionDescriptor &d : settings::option_table())
        if (d.flag)
            if (QAbstractButton *b = option_button(d))
                connect(b, &QAbstractButton::toggled, this,
                        [this, flag = d.flag](bool on) { settings_.set(flag, on); });
    // The condition is the same as in show_settings: a row needs a flag to write and a caption,
    // since without one make_check_boxes made no box to find.
    for (const settings::MainDescriptor &d : settings::main_table())
        if (d.flag && d.box.caption)
            connect(check_box(d.box.control), &QAbstractButton::toggled, this,
                    [this, flag = d.flag](bool on) { settings_.set(flag, on); });
    connect(tb_show_delay, &QSlider::valueChanged, this,
            [this](int seconds) { settings_.set(&settings::Options::s_delay, seconds); });
    // The second connection on this signal: the earlier one refreshes the label, this one stores
    // the number.
    connect(ud1, &QSpinBox::valueChanged, this,
            [this](int passes) { settings_.set(&settings::MainSettings::wipe_loop, passes); });
    for (const auto &[code, button] : cipher_buttons_)
        connect(button, &QRadioButton::toggled, this, [this, code = code](bool on) {
            // Choosing another cipher sends toggled twice, off from the old button and on from the
            // new one. Only the second carries the chosen code, so the first is ignored.
            if (on)
                settings_.set(&settings::MainSettings::cipher, code);
        });
    connect(set_thumb_size_btn, &QPushButton::clicked, this, [this] { set_thumb_size_btnClick(); });
    connect(btn_associate, &QPushButton::clicked, this, [this] { btn_associateClick(); });
    connect(btn_disassociate, &QPushButton::clicked, this, [this] { btn_disassociateClick(); });
    connect(btn_menu_integrate, &QPushButton::clicked, this, [this] { register_context_menu(true); });
    connect(btn_menu_Deintegrate, &QPushButton::clicked, this, [this] { register_context_menu(false); });
    // A click has already flipped the checkable button when this runs, so it is flipped back
    // first, and show_live_help sets the final state. With live help off, a click checks the
    // button, this unchecks it, and show_live_help(true) checks it again. Without a host the
    // button stays as it was.
    auto live_help = [this] {
        // The main window's toggle decides the button's state.
        start_li_help_btn->setChecked(!start_li_help_btn->isChecked());
        if (host())
            host()->toggle_live_help();
    };
    connect(start_li_help_btn, &QToolButton::clicked, this, live_help);
    // The menu entry is not checkable, so there is no state to put back before asking the host.
    connect(OptionsEnableLiveHelp1, &QAction::triggered, this, [this] {
        if (host())
            host()->toggle_live_help();
    });
    connect(enable_pass_change_btn, &QPushButton::clicked, this,
            [this] { enable_pass_change_btnClick(); });
    connect(visible_entry, &QCheckBox::clicked, this, [this] { visible_entryClick(); });
    connect(set_new_password, &QPushButton::clicked, this, [this] {
        if (lock_link_)
            lock_link_->set_new_password(prompter_, lock_controls());
    });
}
// Works in a fixed order: size and first page, then defaults, then the stored options over them,
// then the controls, and last the window's place and the other windows that follow the options.
// The defaults must be set before the reading, or they would overwrite what was read.
void Toptions_frm::FormCreate()
{
    resize(kWidth, kHeight);
    // setChecked does not send the group's buttonClicked signal, so the page has to be shown by
    // the next call.
    files_btn->setChecked(true);
    show_page(files_btn);

    // Where the key has nothing yet (its first use hands back only the
    // window's place) a run starts with the defaults and the colourful look.
    settings::Options first_run;
    first_run.nice_look = true;
    first_run.pos_left = x();
    first_run.pos_top = y();
    first_run.pos_width = width();
    first_run.pos_height = height();
    settings_.set_options(first_run);
    // On a failure what could be read stands; the rest keeps its default
    // and the whole key is written again at the end.
    settings::show_boxes(prompter_,
                         settings_.read_options(host_bounds(), QSize(kWidth, kHeight)).boxes);
    // Not stored: checked at every start.
    settings_.set(&settings::Options::show_thumb_hint, true);
    show_settings();
    // Only the place is applied; the stored size is not.
    move(settings_.get(&settings::Options::pos_left), settings_.get(&settings::Options::pos_top));
    // A copy taken after show_settings, so it includes values that the controls had to limit to
    // their ranges.
    const settings::Options now = settings_.options();
    if (password_dialog_)
        password_dialog_->set_clear_on_close(now.clear_password);
    // The host hears of later caption changes through the check box's clicks, so it needs the
    // starting values here. The setting says colourful and the host asks for serious, hence the
    // negation.
    if (host()) {
        host()->show_captions(now.Show_captions);
        host()->set_serious_look(!now.nice_look);
    }
    // Connected last, so that none of the writes above runs show_settings through this signal
    // while the window is being set up.
    connect(&settings_, &settings::ProgramSettings::changed, this, [this] { show_settings(); });
}

// Puts the window's place and size into the settings and writes the options. The messages are
// returned and not shown, which leaves that to the caller. written_ becomes true only on success,
// so after a failure the destructor tries again.
engine::Outcome Toptions_frm::FormDestroy()
{
    // x and y include the frame, as move does, so a stored place brings the window back to the
    // same spot.
    settings_.set(&settings::Options::pos_left, x());
    settings_.set(&settings::Options::pos_top, y());
    settings_.set(&settings::Options::pos_width, width());
    settings_.set(&settings::Options::pos_height, height());
    engine::Outcome outcome = settings_.write_options(host_bounds(), QSize(kWidth, kHeight));
    written_ = outcome.ok();
    return outcome;
}

// The control of an option's Boolean (a check box, or rb_funky).
QAbstractButton *Toptions_frm::option_button(const settings::OptionDescriptor &d) const
{
    // Null when the row names no control or when no button has that name; the callers test for it.
    return d.box.control ? findChild<QAbstractButton *>(QLatin1String(d.box.control)) : nullptr;
}

QCheckBox *Toptions_frm::check_box(const char *control) const
{
    // Null when no check box bears the name. show_settings uses the result without a test, so a
    // main-table row with a flag and a caption must have its box on one of the pages.
    return findChild<QCheckBox *>(QLatin1String(control));
}

void Toptions_frm::show_settings()
{
    // Both are copies. Filling a control can send its signal and write to the settings, and the
    // copies keep the remaining controls on the values this call began with.
    const settings::Options o = settings_.options();
    const settings::MainSettings m = settings_.main();
    for (const settings::OptionDescriptor &d : settings::option_table())
        if (d.flag)
            if (QAbstractButton *b = option_button(d))
                b->setChecked(o.*d.flag);
    // A radio button in an exclusive pair refuses to be unchecked directly. For the serious look
    // the loop above therefore cannot release rb_funky; checking rb_boring does. For the colourful
    // look rb_funky is already down and this button already up.
    rb_boring->setChecked(!o.nice_look);
    tb_show_delay->setValue(o.s_delay);
    // The slider sends valueChanged only when its value differs from before, so the label is also
    // filled here. Otherwise a stored delay of 1, where the slider starts, would leave it empty.
    tb_show_delayChange();
    for (const settings::MainDescriptor &d : settings::main_table())
        if (d.flag && d.box.caption)
            check_box(d.box.control)->setChecked(m.*d.flag);
    ud1->setValue(m.wipe_loop);
    ud1Click();
    // With the lock on, the password boxes stay behind the button until it is pressed; with the
    // lock off they are open at once. Each run of this method sets the pair again, whatever
    // enable_pass_change_btnClick did.
    enable_pass_change_btn->setVisible(m.app_lock);
    gb_passwords->setVisible(!m.app_lock);
    set_sample_colour(QColor(m.stv_red, m.stv_green, m.stv_blue));
    // The list's font is held by the host and not by the settings, so without a host the sample
    // keeps the font it has.
    if (host())
        pnl_shLV_face->setFont(host()->browser_font());
    set_cipher(m.cipher);
}

// Checks the button whose code matches and unchecks the others. Buttons going up store nothing,
// because their handler acts only on the one going down, so a code that no button has leaves the
// setting as it is.
void Toptions_frm::set_cipher(int cipher)
{
    for (const auto &[code, button] : cipher_buttons_) {
        // Another number checks none, which an exclusive group refuses (and
        // the setting keeps it).
        button->setAutoExclusive(false);
        button->setChecked(code == cipher);
    }
    // Exclusion returns only after each button has its state, and from then on the user's clicks
    // again leave one cipher checked.
    for (const auto &entry : cipher_buttons_)
        entry.second->setAutoExclusive(true);
}

void Toptions_frm::set_sample_colour(const QColor &colour)
{
    // Kept as well as stored, because btn_stv_backClick starts its colour dialog from it when
    // there is no host.
    sample_colour_ = colour;
    settings_.set(&settings::MainSettings::stv_red, colour.red());
    settings_.set(&settings::MainSettings::stv_green, colour.green());
    settings_.set(&settings::MainSettings::stv_blue, colour.blue());
    QPalette p = pnl_shLV_face->palette();
    p.setColor(QPalette::Window, colour);
    pnl_shLV_face->setPalette(p);
}

// Gives the controls that have live help the host's cursor of the given number, or the arrow
// without a host. Check boxes are found by type, so new ones are covered; other controls must be
// added to the list below.
void Toptions_frm::cusror_to_all(int Cursor)
{
    const QCursor cursor = host() ? host()->cursor(Cursor) : QCursor(Qt::ArrowCursor);
    for (QCheckBox *b : findChildren<QCheckBox *>())
        b->setCursor(cursor);
    QWidget *others[] = {gr_box_algorithms, tb_show_delay, ed1, ed2,
                         set_new_password, enable_pass_change_btn, set_thumb_size_btn,
                         btn_stv_back, btn_stv_fnt, Lbl_file_wipe,
                         rb_boring, rb_funky, btn_associate, btn_disassociate};
    for (QWidget *w : others)
        w->setCursor(cursor);
}

// Brings the menu text, the button and the cursors to the live-help state given. setChecked does
// not send clicked, so this does not ask the host to toggle again.
void Toptions_frm::show_live_help(bool on)
{
    const QIcon picture = settings::image_list_icon(on ? settings::kLiveHelpOnImage : settings::kLiveHelpOffImage);
    OptionsEnableLiveHelp1->setText(on ? QStringLiteral("Stop Live Help.") : QStringLiteral("Enable Live Help."));
    start_li_help_btn->setChecked(on);
    start_li_help_btn->setIcon(picture);
    cusror_to_all(on ? 14 : 5);
}

void Toptions_frm::show_page(QToolButton *button)
{
    // Everything is hidden before one page is shown, so two pages are not visible in the shared
    // cell at the same time. A button without a page would leave the area empty.
    for (const auto &[b, page] : pages_) {
        page->setVisible(false);
        page->setEnabled(false);
    }
    for (const auto &[b, page] : pages_) {
        if (b == button) {
            page->setVisible(true);
            page->setEnabled(true);
        }
    }
}

// Reads the slider and takes no value from the signal, so show_settings can call it directly;
// ud1Click works the same way.
void Toptions_frm::tb_show_delayChange()
{
    Label10->setText(delay_text(tb_show_delay->value()));
}

void Toptions_frm::ud1Click()
{
    Label2->setText(QString::number(ud1->value()));
}

void Toptions_frm::btn_stv_backClick()
{
    // The host's current list colour comes first; the sample's colour serves when there is no
    // host.
    const QColor start = host() ? host()->list_colour() : sample_colour_;
    const QVariant answer = prompter_.ask(
        QStringLiteral("colour"), {{QStringLiteral("colour"), start}}, [this, start]() -> QVariant {
            const QColor c = QColorDialog::getColor(start, this);
            // getColor returns an invalid colour on cancel, which becomes an empty QVariant and so
            // changes nothing below.
            return c.isValid() ? QVariant(c) : QVariant();
        });
    // Both tests are needed: a string converts to QColor too, but may not name a colour.
    if (answer.canConvert<QColor>() && answer.value<QColor>().isValid())
        set_sample_colour(answer.value<QColor>());
}

void Toptions_frm::btn_stv_fntClick()
{
    const QFont start = host() ? host()->browser_font() : pnl_shLV_face->font();
    const QVariant answer = prompter_.ask(
        QStringLiteral("font"), {{QStringLiteral("font"), start}}, [this, start]() -> QVariant {
            bool ok = false;
            const QFont f = QFontDialog::getFont(&ok, start, this, QString(),
                                                 QFontDialog::ScalableFonts);
            return ok ? QVariant(f) : QVariant();
        });
    // A cancelled dialog gives an empty QVariant, whose type is not a font, so the old font stays.
    if (answer.typeId() != QMetaType::QFont)
        return;
    const QFont chosen = answer.value<QFont>();
    // The font goes to the host and not into the settings; show_settings later reads it back from
    // there. Without a host only the sample changes.
    if (host())
        host()->set_browser_font(chosen);
    pnl_shLV_face->setFont(chosen);
}

void Toptions_frm::set_thumb_size_btnClick()
{
    // Hidden without ending a modal showing, then shown again.
    QWidget::setVisible(false);
    if (host())
        host()->show_thumb_size_dialog();
    QWidget::setVisible(true);
}

void Toptions_frm::register_context_menu(bool install)
{
    // Without shell integration the buttons do nothing and show no message; the two association
    // handlers keep to the same rule.
    settings::ShellIntegration *s = settings_.shell_integration();
    if (!s)
        return;
    const bool done = s->register_context_menu(install);
    prompter_.message_box(done ? platform::BoxKind::Information : platform::BoxKind::Warning,
                                     platform::Buttons::Ok, settings::context_menu_report(install, done));
}

void Toptions_frm::btn_associateClick()
{
    settings::ShellIntegration *s = settings_.shell_integration();
    if (!s)
        return;
    if (s->associate_extensions(1, 2, 4))
        prompter_.information(QStringLiteral(
            "The file association has been completed.\r\rThe Icons of the files types generated "
            "by MVN may not be updated until you restart your computer.\rThere is No reason to "
            "re-boot now unless you want the Icons to be updated."));
    else
        prompter_.warning(QStringLiteral("Could not complete the file type association."));
}

void Toptions_frm::btn_disassociateClick()
{
    settings::ShellIntegration *s = settings_.shell_integration();
    if (!s)
        return;
    // 1 reports success and -1 a failure; any other result ends without a message.
    switch (s->disassociate_extensions(true)) {
    case 1:
        prompter_.information(QStringLiteral(
            "The file assocations of Morvane crypt have been cleared from Registry.\rThe Icons of "
            "the files types generated by MVN will be updated until when you restart your "
            "computer.\rThere is No reason to re-boot now unless you want the Icons to be "
            "updated."));
        break;
    case -1:
        prompter_.warning(
            QStringLiteral("Could not complete the file type Dis-association."));
        break;
    default:
        break;
    }
}

void Toptions_frm::enable_pass_change_btnClick()
{
    // Changes only what is visible and stores nothing, so the next show_settings brings the button
    // back if the lock is on.
    gb_passwords->setVisible(true);
    enable_pass_change_btn->setVisible(false);
}

void Toptions_frm::visible_entryClick()
{
    // Flips a flag of its own and does not read the check box, so the two must start in step.
    // While the typing is visible the second box and its label are hidden, as there is nothing to
    // retype blind.
    show_typing_ = !show_typing_;
    const QLineEdit::EchoMode mode = show_typing_ ? QLineEdit::Normal : QLineEdit::Password;
    ed1->setEchoMode(mode);
    ed2->setEchoMode(mode);
    ed2->setVisible(!show_typing_);
    retype_pass_lbl->setVisible(!show_typing_);
    ed1->setFocus();
}

// The main window's bounds for reading and writing the options; without a host its default place
// and size stand in.
QRect Toptions_frm::host_bounds() const
{
    if (host())
        return host()->main_window_bounds();
    const settings::MainSettings d = settings::MainSettings::defaults();
    return QRect(d.pos_left, d.pos_top, d.pos_width, d.pos_height);
}

void Toptions_frm::reject()
{
    // Sends a rejected dialog through closeEvent, so that the lock's check and FormClose are not
    // passed by.
    close();
}

void Toptions_frm::showEvent(QShowEvent *event)
{
    // The window can be shown more than once without being closed, as set_thumb_size_btnClick
    // does. The flag keeps it to one hold, to match the one release in FormClose or the
    // destructor.
    if (!holding_changes_) {
        holding_changes_ = true;
        settings_.hold_changes();
    }
    QDialog::showEvent(event);
}

void Toptions_frm::closeEvent(QCloseEvent *event)
{
    // A refusal leaves the window open with its changes still held; FormClose runs only once
    // closing is certain.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    // QDialog's closeEvent is not called because it calls reject(), which here leads back to
    // close().
    event->accept();
}

settings::AppLockControls Toptions_frm::lock_controls() const
{
    // Filled by position, so the order must match the fields of AppLockControls. The controls
    // still belong to the window.
    return {cb_application_lock, enable_pass_change_btn, gb_passwords, ed1, ed2, visible_entry};
}

bool Toptions_frm::FormCloseQuery()
{
    // Without a lock link nothing can object, and the window may close.
    return lock_link_ ? lock_link_->close_query(prompter_, lock_controls()) : true;
}

void Toptions_frm::FormClose()
{
    // Taken before the hold is released, so the steps below work with the options as they stood
    // when the window closed.
    const settings::Options o = settings_.options();
    // The decryption's password retyping follows the option when the
    // window closes.
    settings_.set(&settings::MainSettings::retype_password_on_decrypt, o.retype_password);
    if (holding_changes_) {
        // Cleared before the release, so that a close arriving during it does not release a second
        // time.
        holding_changes_ = false;
        settings_.release_changes();
    }
    if (host())
        host()->options_closed();
    if (password_dialog_) {
        password_dialog_->set_clear_on_close(o.clear_password);
        // With the option on, a password already in the dialog's box is cleared now and does not
        // wait for that dialog to close.
        if (o.clear_password)
            password_dialog_->clear_password_box();
    }
}
