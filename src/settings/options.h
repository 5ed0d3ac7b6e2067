#pragma once

// The options as one value: what the "options" settings key stores and the
// options window shows. Member names are the stored value names.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>

namespace settings {

struct Options {
    // Window position; width and height are stored but never applied.
    int pos_left = 10;
    int pos_top = 10;
    int pos_width = 340;
    int pos_height = 280;

    bool nice_look = false;         // rb_funky (rb_boring is its opposite)
    bool show_id3 = false;          // cb_show_id3
    int s_delay = 5;                // tb_show_delay, seconds 1 .. 30
    bool slide_full = false;        // cb_slide_show_full_screen
    bool del_after_enc = true;      // cb_delete_original_file_after_encryption
    bool del_after_dec = true;      // cb_delete_encypted_file_after_decyption
    bool random_names = false;      // cb_created_random_names_for_files_after_encrpytion
    bool all_threads_dec = false;   // cb_start_all_decryption_thread_at_once
    bool all_threads_enc = false;   // cb_start_all_encryption_threads_at_once
    bool restore_fit = false;       // cb_rest_images_load_to_fit_to_screen
    bool read_only_ask = true;      // cb_when_read_only_ask_me
    bool restore_focus = true;      // cb_after_open_viewer_return_focus_to_main
    bool Show_captions = true;      // cb_show_button_captions
    bool No_extension = true;       // cb_decrypt_no_extension_files
    bool avi_on_top = true;         // cb_avi_on_top
    bool clear_password = true;     // cb_clear_password
    bool retype_password = true;    // cb_retype_password
    bool auto_load_images = true;   // cb_auto_load_images

    // The first-use values: the window placed from the main window's bounds
    // and its own size (10 where the result is below 1).
    static Options first_use(const QRect &main_window, const QSize &options_window);

    bool operator==(const Options &) const = default;
};

// State that the main window owns and the options window only shows: the
// main window puts it into the controls before it shows the window and takes
// it back afterwards.
struct MirroredState {
    bool showTips = true;           // cb_show_tips
    int wipe_loop = 1;              // ud1, 1 .. 4
    bool clear_many = true;         // cb_clear_when_many
    bool sh = false;                // cb_show_hidden
    bool exclude_lnk = true;        // cb_exclude_lnk_files
    bool app_lock = false;          // cb_application_lock
    int cipher = 1;                 // rd_blowfish .. rd_Rijndael; 0 none checked
    bool original_hash = false;     // cb_inlude_original_hash
    int stv_red = 255;              // pnl_shLV_face colour
    int stv_green = 255;
    int stv_blue = 255;
    QFont list_font;                // pnl_shLV_face font

    bool operator==(const MirroredState &) const = default;
};

// What the window's close hands to the main window (the program-wide
// exclude_lnk_files and the password dialog it sets itself).
struct CloseCopies {
    bool showTips = true;
    int wipe_loop = 1;
    bool clear_many = true;
    bool retype = true;
    int folder_tree_change_delay = 800;  // ms; 0 when thumbnails do not load by themselves
    bool serious_look = true;
    bool app_lock = false;

    bool operator==(const CloseCopies &) const = default;
};

}  // namespace settings
