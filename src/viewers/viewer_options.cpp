#include "viewers/viewer_options.h"

#include "settings/option_form.h"

#include <QCheckBox>
#include <QSlider>

namespace viewers {

namespace {

bool checked(QCheckBox *Toptions_frm::*box, bool fallback)
{
    return options_frm && options_frm->*box ? (options_frm->*box)->isChecked() : fallback;
}

}  // namespace

bool option_show_thumb_hint()
{
    return checked(&Toptions_frm::cb_show_thumb_hint_fn, true);
}

bool option_restore_fit()
{
    return checked(&Toptions_frm::cb_rest_images_load_to_fit_to_screen, false);
}

bool option_slide_full_screen()
{
    return checked(&Toptions_frm::cb_slide_show_full_screen, false);
}

int option_slide_delay()
{
    if (options_frm && options_frm->tb_show_delay)
        return options_frm->tb_show_delay->value();
    return 5;
}

}  // namespace viewers
