#pragma once

#include "PLATFORM/testing/HexBytes.h"
#include "SIM/dpboard/control/SimBoardLibraries.h"

#include <functional>
#include <string>
#include <vector>

namespace commtest {

using sim::SimDPC2Lib;
using sim::SimDPLib;

// Waits until done() holds, for at most ms; false when it never did.
bool WaitUntil(const std::function<bool()>& done, unsigned ms = 10000);

using plat::testing::ByteString;

}  // namespace commtest
