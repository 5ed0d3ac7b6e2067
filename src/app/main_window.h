#pragma once

// The main window: the hub that owns the current folder, the temporary
// folder, the cipher choices, the wipe passes and the stop and busy flags;
// it receives the workers' messages and starts the commands (classes over
// app::CommandContext, see command_context.h), keeping no password itself.

#include "links/browser_link.h"
#include "links/program_flags.h"
#include "app/command_context.h"
#include "app/command_line.h"
#include "app/drops.h"
#include "app/main_window_tables.h"
#include "platform/window_messages.h"
#include "settings/options_host.h"
#include "settings/run_windows.h"
#include "settings/program_settings.h"

#include <QByteArray>
#include <QHash>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AnimatedCursor;
class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class Tsplash_frm;
class QKeyEvent;
class Tbubble_frm;
class Twait_frm;
namespace engine {
class FileWorker;
}
namespace app {
class DockedWheel;
class ListUpdates;
class FloatingIcon;
class ThumbnailsDock;
}
namespace settings {
class HintRouter;
class WaitLatch;
struct MainSettings;
}

namespace app {
struct MainCommandParts;
class MainPictures;
}

class Tcrypt_frm : public QMainWindow, public settings::OptionsHost {
    Q_OBJECT
public:
    // Runs FormCreate. command_line is the start's parameters; windows are
    // the run's other windows (filled in after this one is made, and
    // outliving it); make_browser makes the browser placed into the window
    // (a stand-in without it).
    Tcrypt_frm(const app::CommandLine &command_line, settings::RunWindows &windows, QWidget *parent = nullptr,
               const std::function<std::unique_ptr<BrowserLink>(Tcrypt_frm &)> &make_browser = {});
    ~Tcrypt_frm() override;

    platform::WindowHandle handle() const { return handle_; }

    // ---- Fields other windows read or set ----
    QString dir;                   // current folder, ending with "/"
    QString temp_dir;              // the program's temporary folder, ending with "/"
    int wipe_loop = 1;
    int cipher = 1;
    bool original_hash = false;
    bool retype = true;
    bool stop_requested = false;
    bool stop_thumbs = false;
    bool decrypting_to_memory = false;
    bool is_iconed = false;
    bool serious_look = true;
    bool showTips = true;
    bool sh = false;
    bool clear_many = true;
    bool app_lock = false;
    bool web_viewer_available = false;
    bool live_help_on = false;
    int stv_red = 255;
    int stv_green = 255;
    int stv_blue = 255;
    QString main_caption;
    QPixmap toolbar_bitmap;

    // ---- Life cycle ----
    // Applies the stored main settings; false when the program must end.
    bool ReadConfiguration();
    void WriteConfiguration();
    // The main key's values as the window holds them now.
    settings::MainSettings current_settings();
    // Makes the temporary folder and proves it writable; "error" when not.
    void get_temp_dir(QString &Dir);
    void FormDestroy();
    // The application was told to end during creation (the command line is
    // then not treated and the message loop does not run).
    bool terminate_requested() const { return terminate_requested_; }
    void request_terminate();
    // The start ends because a reset switch did what it was asked: the run
    // then ends with success.
    bool ended_by_done_switch() const { return done_switch_; }
    // Every file the command line gave to encryption or decryption was done
    // (true when it gave none): each has an "OK" row in the log.
    bool command_line_files_done() const;
    // The window has been closed for good (the run is ending).
    bool has_closed() const { return closing_; }

    // Waits while letting the message loop run.
    static void Delay(quint16 Seconds, quint16 Milliseconds);
    static void processMsgs();

    // ---- Status memo and messages ----
    void into_m3(const QString &Text);
    void m3DblClick();
    // The window-message handlers.
    void WMEncryptionDone();
    void WMEncryptionFailed();
    void WMEncryptThreadFailed();
    void WMDecryptionDone();
    void WMBusyOff();
    void WMDecryptThreadFailed();
    void WMStopRequested();
    void WMStopAll();
    void WMStopThumbnails();
    void WMCopyData(const QByteArray &text);

    // ---- Workers ----
    // Every worker started (encryption or decryption) is counted until its
    // done message arrives; closing waits for them.
    void note_worker_started() { ++live_workers_; }
    int live_workers() const { return live_workers_; }
    // Workers started between these share one wait window (one at a time);
    // the end brings the browser's rows of their files up to date.
    void begin_worker_batch();
    void end_worker_batch();

    // ---- Commands ----
    // The context a command runs in, with the options as they are now.
    app::CommandContext command_context();
    app::CommandOptions command_options() const;

    // ---- The encrypt command ----
    void tbn_encrypt_selectedClick();
    // Starts the encryption worker of one file (the command context's
    // worker launcher); see app::WorkerLauncher::encrypt.
    int encrypt_one_using_thread(const QString &FileName, const QString &NewName, const engine::PasswordBytes &Password,
                                 bool MayRunAllAtOnce, bool ClearAttributesFirst, int Cipher,
                                 bool IntegrityRecord);

    // ---- The decrypt commands ----
    // Starts the decryption worker of one container (the command context's
    // worker launcher). An empty OutputName writes beside the container
    // under its stored name.
    void start_decrypt_worker(const QString &FileName, const QString &OutputName, const engine::PasswordBytes &Password,
                              bool WipeSource);
    void decrypt_one_to_file(const QString &FileName);
    void CompatibilityDecryption1Click();

    // ---- Decrypt to memory and opening a file by its kind ----
    void tbn_decr_to_memClick();
    // 0 decrypted and handed on, 1 not decrypted, 2 wrong password, 3 a kind
    // that cannot be shown, -1 no thumbnail, -15 integrity record mismatch.
    int decrypt_to_memory(const QString &FileName, QString &InnerExt, const engine::PasswordBytes &Password, QByteArray &Stream,
                          bool AddThumbnail);
    // 0, or -1 when FileName does not exist. DeleteAfter: FileName is a
    // plaintext viewing copy, wiped when its viewer is done with it.
    int operate_on_file(const QString &FileName, bool DeleteAfter);
    void a_node_was_picked(const QString &FileName);

    // ---- Drops ----
    // Files dropped on the window (called after the drop has been accepted).
    void WMDropFiles(const QStringList &names);
    // The browser's drags dropped on the toolbar buttons (called after the
    // drop has been accepted).
    void tbn_encrypt_selectedDragDrop();
    void tbn_decrDragDrop();
    void tbn_decr_to_memDragDrop();
    // Makes button take the browser's drags: a drop asks the button's
    // question and runs command on Yes.
    void take_browser_drops(QToolButton *button, app::DropButton which, std::function<void()> command);

    // ---- Layout and busy state ----
    void show_hide_panel_memos(bool Show);
    void hide_show_right_panel(bool Show);
    void wait_onoff(bool On, int Cursor);
    void set_cursor_to_all_controls(int Cursor);
    // Brings the window up when it is minimized or maximized.
    void bring_up();
    // Shows the window again after the program hid it: never minimised
    // (an Esc before it hid leaves no trace), raised and active.
    void show_again();

    // ---- Selection ----
    // Puts every file below Dir into the selected-files list.
    int get_all_files_of_dir_and_put_in_lb1(const QString &Dir, bool ClearFirst);
    // Treats the command line (after every window exists). false when
    // treating a parameter raised: its error box has been shown and the run
    // must end.
    bool treat_command_line();

    // ---- Thumbnails ----
    // The folder run for Dir (ending with "/"), the browser's "Thumbnail
    // selected images" and its button that shows the selected pictures.
    void thumb_the_dir(const QString &Dir);
    // A running folder run stops and its queue is emptied.
    void stop_folder_run();
    void put_in_panels_images();
    void show_selected_images_file_in_panel_frm();
    app::MainPictures *pictures() { return pictures_.get(); }
    // The run's other windows.
    settings::RunWindows &windows() { return windows_; }

    // The browser, placed into the left panel; the main window keeps it.
    void set_browser(std::unique_ptr<BrowserLink> browser);
    BrowserLink &browser() { return *browser_; }

    // Options, read at the moment they are needed.
    bool option_all_encryption_at_once() const;
    void set_option_all_encryption_at_once(bool on);
    bool option_read_only_ask() const;
    bool option_random_names() const;
    bool option_auto_load_images() const;
    bool option_delete_after_encryption() const;
    bool option_all_decryption_at_once() const;
    void set_option_all_decryption_at_once(bool on);
    bool option_delete_after_decryption() const;
    bool option_decrypt_no_extension() const;
    bool option_return_focus_after_viewer() const;

    // The options button and menu item.
    void tbn_show_optionsClick();
    void tbn_decrClick();

    // ---- File and folder commands ----
    void WipeFile1Click();
    void wipe_file_btnDragDrop();
    void copy_many();
    void move_many();
    // Asks for a new name of Path; true when the file got it.
    bool rename_file(const QString &Path);
    void MakeDirectory1Click();
    // Dir ends with "/"; the browser goes to its parent.
    void remove_this_dir(const QString &Dir);
    void get_dir_information(const QString &Dir);
    void Driveinformation1Click();
    void view_any_file(const QString &FileName);
    void use_windows_to_run(const QString &FileName);
    void OpenWindir(const QString &Folder);

    // ---- Archives and self-extracting files ----
    void compress_btnClick();
    void decompress_btnClick();
    void readHeader(const QString &ArchiveName);
    void Selfextractingfile1Click();
    void CreateSFXandEmailit1Click();
    QWidget *compressor_frame1 = nullptr;

    // What the options window asks of the main window.
    QRect main_window_bounds() const override { return geometry(); }
    void show_captions(bool on) override;
    void set_serious_look(bool serious) override;
    void toggle_live_help() override;
    QCursor cursor(int number) const override;
    QFont browser_font() const override;
    void set_browser_font(const QFont &font) override;
    QColor list_colour() const override { return QColor(stv_red, stv_green, stv_blue); }
    void show_thumb_size_dialog() override;
    void options_closed() override;

    // ---- The frame: toolbar, menus, keys, docking, views, help ----
    // Runs the command of a toolbar button, menu item or key.
    void run_command(app::Command command);
    // A menu item of the main menu by its name (nullptr when none).
    QAction *menu_action(const char *name) const;
    // The thumbnails window that the Dock button docks (not owned).
    void set_thumbnails_dock(app::ThumbnailsDock *dock);
    bool thumbnails_docked() const;
    void tbn_doc_itClick();
    void sort_by_column(int column);
    // The browser shows view code (0 icons, 1 list, 2 details, 3 small
    // icons; any other: icons) and the View menu marks it.
    void change_shelly_view(int code);
    void clear_check_marks();
    void SortAscending1Click();
    void ShowSelectedFiles1Click();
    void update_column_captions();
    // F1: the help page of the window or control in focus.
    void start_help();
    // Contents, the Help button and the floating icon's Help: the first page.
    void help_contents();
    void open_help_page(const QString &page);
    void tbn_aboutClick();
    void showsplash();
    // The comments mail link and where it goes.
    QString comments_link() const;
    void Contactus1Click();
    QString comments_address = QStringLiteral("kelnorsoft@example.com");
    // The folder of a desktop standard place (made when missing), "/" when
    // there is none.
    static QString special_folder(int location);
    // The floating icon: Full false shrinks the window into the icon at
    // (X, Y), true brings the full window back.
    void kripseme(bool Full, int X, int Y);
    void Vanish1Click();
    void Runasnormalwindow1Click();
    app::FloatingIcon *floating_icon() const;
    // Live help on and off.
    void popbub_btnClick();
    void start_stop_live_help();

    // The program's own controls.
    QToolBar *tb1 = nullptr;
    QToolButton *wipe_file_btn = nullptr;
    QToolButton *compress_btn = nullptr;
    QToolButton *decompress_btn = nullptr;
    QToolButton *tbn_doc_it = nullptr;
    QToolButton *popbub_btn = nullptr;
    QToolButton *help_btn = nullptr;
    QToolButton *tbn_about = nullptr;
    QMenu *SFXfile1 = nullptr;
    QMenu *QuickGoto1 = nullptr;
    QMenu *Help1 = nullptr;
    QAction *Vanish1 = nullptr;
    QAction *LiveHelp1 = nullptr;
    QToolButton *tbn_encrypt_selected = nullptr;
    QToolButton *tbn_decr = nullptr;
    QToolButton *tbn_decr_to_mem = nullptr;
    QToolButton *tbn_show_options = nullptr;
    QLabel *mvn_image = nullptr;
    QWidget *Left_panel = nullptr;
    QFrame *panel_memos = nullptr;
    QLabel *logs_lbl = nullptr;
    QLabel *Panel_memos_inside = nullptr;
    QPlainTextEdit *m3 = nullptr;
    QListWidget *lb2 = nullptr;
    QFrame *rightleft_splitter = nullptr;
    QFrame *right_panel = nullptr;
    QWidget *right_panel_docksite = nullptr;
    QMenu *File1 = nullptr;
    QMenu *View1 = nullptr;
    QMenu *Options1 = nullptr;
    QAction *Setoptions1 = nullptr;
    QMenu *Sortby1 = nullptr;
    QAction *Encrypt1 = nullptr;
    QAction *Decrypt1 = nullptr;
    QAction *Decrypttomemory1 = nullptr;
    QAction *CompatibilityDecryption1 = nullptr;
    QAction *Exit1 = nullptr;
    QAction *ShowSelectedFiles1 = nullptr;
    QAction *Showimagepreview1 = nullptr;
    QAction *Showtoolbar1 = nullptr;
    QAction *ViewLogs1 = nullptr;
    QAction *sort_by_name = nullptr;
    QAction *sort_by_size = nullptr;
    QAction *sort_by_type = nullptr;
    QAction *SortAscending1 = nullptr;
    QAction *CreateSFXandEmailit1 = nullptr;

    // Capacity of the status memo in characters (tests make it small).
    void set_memo_capacity(qsizetype c) { memo_capacity_ = c; }

signals:
    // The command line has been treated and nothing is running.
    void idle();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The archive buttons, menu items and the compressor frame.
    void add_archive_controls();
    void FormCreate();
    void build_layout();
    void add_decrypt_controls();
    void build_toolbar();
    void offer_cut_off_buttons();
    void build_menus();
    bool window_key(QKeyEvent *key);
    void docked_into_site();
    void undocked_from_site();
    void start_live_help_routing();
    void register_messages();
    void load_resources();
    qintptr on_message(unsigned msg);
    void apply_sort(int stored_sort_type);
    bool FormClose();
    void wait_for_workers();
    void sweep_temp_dir();
    void worker_ended();
    // The wait window of the next worker (the batch's, when one runs and the
    // worker is waited for) and the latch its end releases.
    QPointer<Twait_frm> wait_window_for_worker(bool waited_for, std::shared_ptr<settings::WaitLatch> &latch);
    // The worker's files were made or removed: their rows follow.
    void watch_worker_files(engine::FileWorker *worker);
    // Connects a worker's reports to this window, its wait window and the
    // running-threads window.
    void connect_worker_reports(engine::FileWorker *worker, Twait_frm *wait);
    void treat_single_file(const app::StartRequest &r);
    void show_splash();
    void close_splash();

    app::CommandLine command_line_;
    settings::RunWindows &windows_;
    platform::WindowHandle handle_ = 0;
    std::unique_ptr<BrowserLink> browser_;
    std::unique_ptr<app::MainCommandParts> command_parts_;
    std::unique_ptr<app::MainPictures> pictures_;
    QVBoxLayout *browser_slot_ = nullptr;
    // The program's settings (the options window edits them).
    settings::ProgramSettings &settings_ = settings::program_settings();
    int live_workers_ = 0;
    int worker_batches_ = 0;
    QPointer<Twait_frm> batch_wait_;
    app::ListUpdates *list_updates_ = nullptr;
    bool terminate_requested_ = false;
    bool done_switch_ = false;
    int command_line_files_ = 0;
    bool closing_ = false;
    bool destroyed_ = false;
    qsizetype memo_capacity_;
    QHash<int, QCursor> static_cursors_;
    QHash<int, std::shared_ptr<AnimatedCursor>> animated_cursors_;
    int current_cursor_ = 5;
    QPointer<Tsplash_frm> splash_;
    app::FloatingIcon *floating_icon_ = nullptr;
    app::ThumbnailsDock *thumbnails_dock_ = nullptr;
    bool thumbnails_docked_ = false;
    app::DockedWheel *docked_wheel_ = nullptr;
    settings::HintRouter *hints_ = nullptr;
    std::unique_ptr<Tbubble_frm> owned_bubble_;
};

extern Tcrypt_frm *crypt_frm;
