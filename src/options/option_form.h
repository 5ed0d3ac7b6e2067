#pragma once

// The options window: six pages of options chosen by buttons on the left.
// It is created at start and kept for the run. It edits the program's
// settings (settings::ProgramSettings) directly: every control writes its
// value there as it changes, and show_settings puts what is there into them.
// Creating it reads the "options" settings key, destroying it writes it.
// It shows the settings again whenever they announce a change.

#include "engine/outcome.h"
#include "settings/options.h"

#include <QColor>
#include <QDialog>
#include <QPointer>

#include <utility>
#include <vector>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;
class Tpass_frm;

namespace settings {
class AppLockLink;
struct AppLockControls;
class OptionsHost;
class ProgramSettings;
}  // namespace settings

class Toptions_frm : public QDialog {
    Q_OBJECT
public:
    // settings (not owned) is what the window edits; host (not owned) is the
    // main window, and may be null; password_dialog (not owned, may be null)
    // follows the "clear password" option.
    Toptions_frm(settings::ProgramSettings &settings, settings::OptionsHost *host,
                 Tpass_frm *password_dialog = nullptr, QWidget *parent = nullptr);
    // Writes the options key; a failure is shown in an error box.
    ~Toptions_frm() override;

    // Settings -> controls: whoever shows the window calls it; creating the
    // window does, and so does every change the settings announce.
    void show_settings();

    // Gives the cursor registered under number to every check box and to the
    // other controls that live help explains.
    void cusror_to_all(int Cursor);

    // The lock page's actions (not owned; settings::app_lock_page() unless
    // replaced; null: the window closes freely).
    void set_app_lock_link(settings::AppLockLink *link) { lock_link_ = link; }

    // Writes the options key from the controls now; the outcome says
    // whether it could (the destructor then writes nothing more).
    engine::Outcome FormDestroy();

    // The live-help switch changed (on or off): the menu item's caption,
    // the button and the cursor over the controls follow it.
    void show_live_help(bool on);

    // The popup menu of the window's panels, which the picture panels share.
    QMenu *popup_menu() const { return options_pop_menu; }

public slots:
    // Escape and the dialog's own cancel take the close path.
    void reject() override;

protected:
    // While the window is shown the settings gather their changes; they are
    // announced when it closes.
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Bottom panel.
    QFrame *bottom_pnl = nullptr;
    QPushButton *ok_btn = nullptr;
    QToolButton *start_li_help_btn = nullptr;
    QMenu *options_pop_menu = nullptr;
    QAction *OptionsEnableLiveHelp1 = nullptr;

    // Category buttons and pages.
    QFrame *btns_pnl = nullptr;
    QToolButton *files_btn = nullptr;
    QToolButton *interface_btn = nullptr;
    QToolButton *directory_btn = nullptr;
    QToolButton *image_btn = nullptr;
    QToolButton *advanced_btn = nullptr;
    QToolButton *AppLock_btn = nullptr;
    QFrame *files_pnl = nullptr;
    QFrame *interface_pnl = nullptr;
    QFrame *directory_pnl = nullptr;
    QFrame *image_pnl = nullptr;
    QFrame *advanced_pnl = nullptr;
    QFrame *appLock_pnl = nullptr;

    // Interface.
    QGroupBox *gb_toolbar_style = nullptr;
    QRadioButton *rb_funky = nullptr;
    QRadioButton *rb_boring = nullptr;

    // Shell view.
    QPushButton *btn_stv_back = nullptr;
    QPushButton *btn_stv_fnt = nullptr;
    QLabel *pnl_shLV_face = nullptr;
    QPushButton *btn_menu_integrate = nullptr;
    QPushButton *btn_menu_Deintegrate = nullptr;
    QPushButton *btn_associate = nullptr;
    QPushButton *btn_disassociate = nullptr;

    // Images.
    QSlider *tb_show_delay = nullptr;
    QLabel *Label10 = nullptr;
    QPushButton *set_thumb_size_btn = nullptr;

    // Advanced.
    QGroupBox *gr_box_algorithms = nullptr;
    QSpinBox *ud1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Lbl_file_wipe = nullptr;

    // Application lock.
    QCheckBox *cb_application_lock = nullptr;
    QPushButton *enable_pass_change_btn = nullptr;
    QGroupBox *gb_passwords = nullptr;
    QLineEdit *ed1 = nullptr;
    QLabel *retype_pass_lbl = nullptr;
    QLineEdit *ed2 = nullptr;
    QCheckBox *visible_entry = nullptr;
    QPushButton *set_new_password = nullptr;

    // The check boxes of the option and main-key tables, by object name.
    QCheckBox *check_box(const char *control) const;

    void build();
    void build_files_page();
    void build_interface_page();
    void build_shell_view_page();
    void build_images_page();
    void build_advanced_page();
    void build_app_lock_page();
    void build_bottom_panel();
    void connect_controls();
    void FormCreate();
    bool FormCloseQuery();
    settings::AppLockControls lock_controls() const;
    void FormClose();
    void show_page(QToolButton *button);
    void tb_show_delayChange();
    void ud1Click();
    void btn_stv_backClick();
    void btn_stv_fntClick();
    void set_thumb_size_btnClick();
    // The buttons of the context-menu group: runs the registration and says
    // how it went.
    static void register_context_menu(bool install);
    void btn_associateClick();
    void btn_disassociateClick();
    void enable_pass_change_btnClick();
    void visible_entryClick();
    void set_sample_colour(const QColor &colour);
    void set_cipher(int cipher);
    QAbstractButton *option_button(const settings::OptionDescriptor &d) const;
    QRect host_bounds() const;
    // The host, or nullptr once a host that is a window has been destroyed.
    settings::OptionsHost *host() const
    {
        return host_is_object_ && host_object_.isNull() ? nullptr : host_;
    }

    settings::ProgramSettings &settings_;
    settings::OptionsHost *host_ = nullptr;
    // The main window may go first: the options window must not call it then.
    QPointer<QObject> host_object_;
    bool host_is_object_ = false;
    QPointer<Tpass_frm> password_dialog_;
    settings::AppLockLink *lock_link_ = nullptr;
    QButtonGroup *category_group_ = nullptr;
    // The cipher choices with their codes, in the order of the cipher table.
    std::vector<std::pair<int, QRadioButton *>> cipher_buttons_;
    std::vector<std::pair<QToolButton *, QFrame *>> pages_;
    QColor sample_colour_;
    bool show_typing_ = false;
    bool written_ = false;
    bool holding_changes_ = false;
};

