/*
 * Polls a condition about once a millisecond until it holds or the time is up; done() is tested at
 * least once, even when ms is 0.
 */
#include "ProfiBusSim.h"

#include "CommTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace commtest {

bool WaitUntil(const std::function<bool()>& done, unsigned ms)
{
    const DWORD start = Millis();
    while (!done()) {
        if (Millis() - start > ms)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // polls; not a sync
    }
    return true;
}

}  // namespace commtest
