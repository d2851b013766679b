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

std::string Bytes(std::initializer_list<int> bytes)
{
    std::string out;
    for (int b : bytes)
        out.push_back(char(b));
    return out;
}

}  // namespace commtest
