/*
 * Writes delivered values as tab-separated lines to a log file, and keeps the profile switch that
 * tells whether to do so. The switch is cached in an atomic, so calls on several threads need no
 * lock.
 */
#include "Lib/device/ValueLog.h"

#include "Lib/connection/MeasValMem.h"
#include "Lib/device/TransferStartText.h"
#include "PLATFORM/files/AppendFile.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/text/Numbers.h"

#include <atomic>

namespace korqdev {

namespace {

constexpr const char* kFile = "Values.log";
constexpr const char* kHeader =
    "Address   \tPNU       \tSubIndex  \tRequestNr \tValue     \tTime      \r\n";

// Lies outside the 0 and 1 that are stored after a read; even a profile value of -1 becomes 1 and
// is not mistaken for unread.
constexpr int kNotRead = -1;
std::atomic<int> g_switch{kNotRead};

}  // namespace

bool ValueLoggingOn()
{
    int on = g_switch.load();
    if (on == kNotRead) {
        // Two threads may both read it at first; they read the same value.
        on = plat::GetProfileInt("Settings", "ValueLogging", 0) != 0 ? 1 : 0;
        g_switch.store(on);
    }
    return on == 1;
}

std::string ValueLogLine(const std::string& description, const MeasValItemTp& item, uint32_t request)
{
    const VkTime& time = item.value.GetTimestamp();
    // The request number is printed as signed, so 0xFFFFFFFF appears as -1.
    return description + "\t" + std::to_string(item.pnu) + "\t" + std::to_string(item.subIndex) + "\t" +
           std::to_string(static_cast<int32_t>(request)) + "\t" + plat::FixedText(item.value.GetValue(), 6) +
           "\t" + DateTimeText(LocalDateTime(static_cast<std::time_t>(time.GetStdTimeSec()))) + "\t" +
           std::to_string(time.GetStdTimeSec()) + "\t" + std::to_string(time.GetStdTimeMSec()) + "\r\n";
}

bool AppendToValueLog(const std::string& description, const MeasValItemTp& item, uint32_t request)
{
    // The line is appended only if the header step succeeded.
    return plat::StartFileWithHeader(kFile, kHeader) &&
           plat::AppendToFile(kFile, ValueLogLine(description, item, request));
}

namespace detail {

void ForgetValueLoggingSwitch()
{
    g_switch.store(kNotRead);
}

}  // namespace detail

}  // namespace korqdev
