/*
 * Puts test settings in place for the length of a C++ scope: the constructors install a dialog
 * view or a fixed time, and the destructors hand an empty one back.
 */
#pragma once

// Scoped test settings of the command dialogs: a view bound to a dialog
// class, and a fixed "now".

#include "Lib/commands/ParameterTexts.h"
#include "Lib/dialogs/ModalDialog.h"
#include "PLATFORM/time/Clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace devtest {

class ScopedView {
public:
    ScopedView(const char* className, CModalDialog::View view) : m_name(className)
    {
        CModalDialog::SetView(m_name, std::move(view));
    }
    // Clears the view instead of restoring an earlier one, so scopes for the same class name must
    // not nest.
    ~ScopedView() { CModalDialog::SetView(m_name, {}); }
    ScopedView(const ScopedView&) = delete;
    ScopedView& operator=(const ScopedView&) = delete;

private:
    std::string m_name;
};

class ScopedClock {
public:
    explicit ScopedClock(std::time_t now) { Set(now); }
    ~ScopedClock() { plat::SetClock({}); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

    void Set(std::time_t now) { plat::SetClock([now] { return now; }); }
};

// A failed conversion marks the running test as failed but does not stop it.
inline std::time_t Local(int year, int month, int day, int hour, int minute, int second = 0)
{
    std::time_t time = 0;
    EXPECT_TRUE(korqdev::LocalTime(year, month, day, hour, minute, second, time));
    return time;
}

}  // namespace devtest
