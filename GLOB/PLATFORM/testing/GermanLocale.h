#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

namespace plat::testing {

// Switches the process to the German locale generated into the build tree, as
// Qt does with the user's locale, and back to "C" at the end.
class GermanLocale {
public:
    GermanLocale();
    ~GermanLocale();
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    bool Active() const { return m_active; }

private:
    bool m_active = false;
};

}  // namespace plat::testing

// Skips the test when the locale could not be made; else checks it really took over.
#define ZEB_REQUIRE_GERMAN_NUMERIC(locale)                                   \
    do {                                                                     \
        if (!(locale).Active())                                              \
            GTEST_SKIP() << "no German locale (localedef missing)";          \
        ASSERT_EQ(std::atof("1.5"), 1.0) << "the C library still reads '.'"; \
    } while (0)
