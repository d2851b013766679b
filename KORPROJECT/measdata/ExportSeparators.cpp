/*
 * Gives the text export its date and time separators, the pinned pair if there is one, else the
 * environment's; pinning also sets CNumString's separators, which unpinning leaves as they are.
 */
#include "KORPROJECT/measdata/ExportSeparators.h"

#include "VASKO32/num/CNumString.h"

#include <mutex>
#include <optional>

namespace measdata {
namespace {

std::mutex g_lock;
std::optional<plat::TimeSeparators> g_pinned;

}  // namespace

plat::TimeSeparators ExportTimeSeparators()
{
    {
        std::lock_guard guard(g_lock);
        if (g_pinned)
            return *g_pinned;
    }
    return plat::EnvironmentTimeSeparators();
}

void PinExportSeparators(const std::string& date, const std::string& time, const std::string& decimal)
{
    {
        std::lock_guard guard(g_lock);
        g_pinned = plat::TimeSeparators{date, time};
    }
    // Keeps the thousands separator different from the decimal one: "," brings ".", anything else
    // ",".
    vasko32::SetSystemSeparators(decimal, decimal == "," ? "." : ",");
}

void UnpinExportSeparators()
{
    std::lock_guard guard(g_lock);
    g_pinned.reset();
}

}  // namespace measdata
