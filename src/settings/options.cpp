#include "settings/options.h"

#include <cmath>

namespace settings {

const std::vector<OptionDescriptor> &option_table()
{
    using O = Options;
    static const std::vector<OptionDescriptor> table = {
        {"pos_left", nullptr, &O::pos_left, 10, ""},
        {"pos_top", nullptr, &O::pos_top, 10, ""},
        {"pos_width", nullptr, &O::pos_width, 340, ""},
        {"pos_height", nullptr, &O::pos_height, 280, ""},
        {"nice_look", &O::nice_look, nullptr, false, "rb_funky"},
        {"show_id3", &O::show_id3, nullptr, false, "cb_show_id3"},
        {"s_delay", nullptr, &O::s_delay, 5, "tb_show_delay"},
        {"slide_full", &O::slide_full, nullptr, false, "cb_slide_show_full_screen"},
        {"del_after_enc", &O::del_after_enc, nullptr, true, "cb_delete_original_file_after_encryption"},
        {"del_after_dec", &O::del_after_dec, nullptr, true, "cb_delete_encypted_file_after_decyption"},
        {"random_names", &O::random_names, nullptr, false, "cb_created_random_names_for_files_after_encrpytion"},
        {"all_threads_dec", &O::all_threads_dec, nullptr, false, "cb_start_all_decryption_thread_at_once"},
        {"all_threads_enc", &O::all_threads_enc, nullptr, false, "cb_start_all_encryption_threads_at_once"},
        {"restore_fit", &O::restore_fit, nullptr, false, "cb_rest_images_load_to_fit_to_screen"},
        {"read_only_ask", &O::read_only_ask, nullptr, true, "cb_when_read_only_ask_me"},
        {"restore_focus", &O::restore_focus, nullptr, true, "cb_after_open_viewer_return_focus_to_main"},
        {"Show_captions", &O::Show_captions, nullptr, true, "cb_show_button_captions"},
        {"No_extension", &O::No_extension, nullptr, true, "cb_decrypt_no_extension_files"},
        {"avi_on_top", &O::avi_on_top, nullptr, true, "cb_avi_on_top"},
        {"clear_password", &O::clear_password, nullptr, true, "cb_clear_password"},
        {"retype_password", &O::retype_password, nullptr, true, "cb_retype_password"},
        {"auto_load_images", &O::auto_load_images, nullptr, true, "cb_auto_load_images"},
    };
    return table;
}

Options::Options()
{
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
        const int v = static_cast<int>(std::nearbyint(a / 2.0));
        return v < 1 ? 10 : v;
    };
    Options d;
    d.pos_left = place(main_window.left() + main_window.width() - options_window.width());
    d.pos_top = place(main_window.top() + main_window.height() - options_window.height());
    return d;
}

}  // namespace settings
