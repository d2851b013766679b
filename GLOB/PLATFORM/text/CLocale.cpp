/*
 * Creates the C locale object on first call and returns that same handle afterwards.
 */
#include "PLATFORM/text/CLocale.h"

namespace plat {

locale_t CLocaleHandle()
{
    static const locale_t handle = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return handle;
}

}  // namespace plat
