#pragma once

#include <locale.h>

namespace plat {

// The C locale as an object for the *_l functions and uselocale; made once.
locale_t CLocaleHandle();

}  // namespace plat
