/*
 * Keeps one table row per field of Options and derives from those rows the defaults and the
 * bounds. The constructor walks the table, first_use starts from a value built that way and
 * replaces only the left and top positions, and bounded_values clamps against the same rows.
 * Options has no member initializers, so a field gets its starting value only through its row, and
 * a new field needs one.
 */
#include "settings/options.h"

#include <cmath>

namespace settings {

const std::vector<OptionDescriptor> &option_table()
{
    using O = Options;
    using P = OptionPage;
    // Built on the first call and shared by later ones; C++ makes this initialization safe across
    // threads. Each row sets exactly one of flag and number, because readers take a null flag to
    // mean that number is usable. SettingsChanges identifies an option by its row index. Only
    // s_delay narrows its bounds, so 45 becomes 30 and 0 becomes 1.
    static const std::vector<OptionDescriptor> table = {
        {"pos_left", nullptr, &O::pos_left, 10, {}},
        {"pos_top", nullptr, &O::pos_top, 10, {}},
        {"pos_width", nullptr, &O::pos_width, 340, {}},
        {"pos_height", nullptr, &O::pos_height, 280, {}},
        {"nice_look", &O::nice_look, nullptr, false, {"rb_funky", nullptr, 72, P::interface}},
        {"show_id3", &O::show_id3, nullptr, false,
         {"cb_show_id3", "When starting a mp3 file show ID3 info.", 53, P::interface, 3}},
        {"s_delay", nullptr, &O::s_delay, 5, {"tb_show_delay", nullptr, 81, P::images}, 1, 30},
        {"slide_full", &O::slide_full, nullptr, false,
         {"cb_slide_show_full_screen", "Slide show starts in Full screen mode.", 80, P::images, 3}},
        {"del_after_enc", &O::del_after_enc, nullptr, true,
         {"cb_delete_original_file_after_encryption", "Delete original file after encryption.", 40,
          P::files, 0}},
        {"del_after_dec", &O::del_after_dec, nullptr, true,
         {"cb_delete_encypted_file_after_decyption", "Delete original file after decryption.", 40,
          P::files, 1}},
        {"random_names", &O::random_names, nullptr, false,
         {"cb_created_random_names_for_files_after_encrpytion",
          "Create random file name after encryption.", 49, P::advanced, 2}},
        {"all_threads_dec", &O::all_threads_dec, nullptr, false,
         {"cb_start_all_decryption_thread_at_once", "Start all decryption threads at once.", 48,
          P::advanced, 0}},
        {"all_threads_enc", &O::all_threads_enc, nullptr, false,
         {"cb_start_all_encryption_threads_at_once", "Start all encrpytion threads at once.", 48,
          P::advanced, 1}},
        {"restore_fit", &O::restore_fit, nullptr, false,
         {"cb_rest_images_load_to_fit_to_screen",
          "Images in Viewer window are initially loaded to \"fit to screen\".", 46, P::images, 0}},
        {"read_only_ask", &O::read_only_ask, nullptr, true,
         {"cb_when_read_only_ask_me", "When file is \"read only\" prompt for action.", 41, P::files,
          2}},
        {"restore_focus", &O::restore_focus, nullptr, true,
         {"cb_after_open_viewer_return_focus_to_main",
          "After opening a file, return focus to main window.", 43, P::interface, 0}},
        {"Show_captions", &O::Show_captions, nullptr, true,
         {"cb_show_button_captions", "Show button captions in toolbars.", 44, P::interface, 4}},
        {"No_extension", &O::No_extension, nullptr, true,
         {"cb_decrypt_no_extension_files", "Files with no extension considered as encrpyted.", 42,
          P::files, 3}},
        {"avi_on_top", &O::avi_on_top, nullptr, true,
         {"cb_avi_on_top", "Video to be shown in window that stays on top of all others.", 45,
          P::interface, 1}},
        {"clear_password", &O::clear_password, nullptr, true,
         {"cb_clear_password", "Clear the password field after usage.", 55, P::advanced, 3}},
        {"retype_password", &O::retype_password, nullptr, true,
         {"cb_retype_password", "Retype encryption password", 59, P::advanced, 4}},
        {"auto_load_images", &O::auto_load_images, nullptr, true,
         {"cb_auto_load_images", "Automatically load thumbnails of a directory (image files).", 56,
          P::shell_view, 0}},
        {nullptr, &O::show_thumb_hint, nullptr, true,
         {"cb_show_thumb_hint_fn", "Show the thumbnailed image filename as a hint.", 57, P::images,
          2}},
    };
    return table;
}

void bounded_values(Options &values)
{
    // Rows without a number are skipped, so flags pass through unchanged.
    bound_by_rows(values, option_table());
}

Options::Options()
{
    // The default is an int for both kinds of row: a flag row's true arrives as 1 and is turned
    // back by the comparison with 0.
    for (const OptionDescriptor &d : option_table()) {
        if (d.flag)
            this->*d.flag = d.first_use != 0;
        else
            this->*d.number = d.first_use;
    }
}

Options Options::first_use(const QRect &main_window, const QSize &options_window)
{
    // Halves round to even.
    auto place = [](int a) {
        // With the default rounding mode 5 gives 2 and 7 gives 4. An argument of 1 gives 0, which
        // is below 1 and so becomes 10.
        const int v = static_cast<int>(std::nearbyint(a / 2.0));
        return v < 1 ? 10 : v;
    };
    Options d;
    // Left plus width is used because QRect::right() is one less. With left 100, width 800 and an
    // options window 340 wide, this is place(560), giving 280.
    d.pos_left = place(main_window.left() + main_window.width() - options_window.width());
    d.pos_top = place(main_window.top() + main_window.height() - options_window.height());
    return d;
}

}  // namespace settings
