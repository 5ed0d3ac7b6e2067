#pragma once

// The run's selected-files list as the commands read it: through its window,
// and empty while there is none.

#include "settings/list_of_selected_form.h"

#include <QString>

namespace app {

inline int selected_count()
{
    return list_of_selected_frm ? list_of_selected_frm->countLb1() : 0;
}

// The path at index ("" beyond the end).
inline QString peek_selected(int index)
{
    QString p;
    if (list_of_selected_frm)
        list_of_selected_frm->peek(index, p);
    return p;
}

// Takes the front path ("" when the list is empty).
inline QString take_selected()
{
    QString p;
    if (list_of_selected_frm)
        list_of_selected_frm->get_from_lb1(p);
    return p;
}

// Marks the list's work in progress (the list refuses changes) for the
// length of a scope.
class SelectedListLock {
public:
    SelectedListLock()
    {
        if (list_of_selected_frm)
            list_of_selected_frm->set_Work_isin_progress(true);
    }
    ~SelectedListLock()
    {
        if (list_of_selected_frm)
            list_of_selected_frm->set_Work_isin_progress(false);
    }
    SelectedListLock(const SelectedListLock &) = delete;
    SelectedListLock &operator=(const SelectedListLock &) = delete;
};

}  // namespace app
