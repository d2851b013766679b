#pragma once

#include "PLATFORM/Export.h"

#include <locale.h>

namespace plat {

// The C locale as an object for the *_l functions and uselocale; made once.
ZEB_EXPORT locale_t CLocaleHandle();

}  // namespace plat
