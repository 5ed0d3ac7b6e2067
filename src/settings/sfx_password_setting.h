#pragma once

// The setting "sfx_default_password" of the main key, as stored: the
// built-in password of self-extracting files built without protection.
// The engine's sfx_default_password(stored) turns it into the digit used.

#include <QString>

namespace settings {

// The value as stored (an integer value as its digits); empty when the main
// key or the value is missing or cannot be read.
QString stored_sfx_default_password();

}  // namespace settings
