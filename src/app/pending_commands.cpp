// Commands of the main window whose roads are built with their own work.
// Until then a start that asks for them leaves its files selected.

#include "app/main_window.h"

void Tcrypt_frm::decompress_btnClick() {}
