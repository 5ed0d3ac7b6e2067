/*
 * Merges what the parts offer, taking each flag from the part that serves it; one default
 * ViewerLink answers for parts not set.
 */
#include "viewers/viewer_set.h"

namespace viewers {

links::ViewerLink &ViewerSet::none()
{
    // Created on the first call and shared by all sets.
    static links::ViewerLink stand_in;
    return stand_in;
}

links::ViewerKinds ViewerSet::available() const
{
    const links::ViewerKinds t = thumbnails().available();
    const links::ViewerKinds f = files().available();
    const links::ViewerKinds a = archive().available();
    links::ViewerKinds k;
    k.thumbnails = t.thumbnails;
    k.text = f.text;
    k.web = f.web;
    k.media = f.media;
    k.bytes = f.bytes;
    k.id3 = f.id3;
    k.archive = a.archive;
    return k;
}

}  // namespace viewers
