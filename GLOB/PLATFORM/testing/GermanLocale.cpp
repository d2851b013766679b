/*
 * Sets LOCPATH before setlocale, because glibc reads it while loading the locale; without
 * ZEB_TEST_LOCPATH the object stays inactive.
 */
#include "PLATFORM/testing/GermanLocale.h"

#include <clocale>
#include <cstdlib>

namespace plat::testing {

GermanLocale::GermanLocale()
{
#ifdef ZEB_TEST_LOCPATH
    setenv("LOCPATH", ZEB_TEST_LOCPATH, 1);
    m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
#endif
}

GermanLocale::~GermanLocale()
{
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
}

}  // namespace plat::testing
