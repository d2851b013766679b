/*
 * Works out a module's settings path and loads the process-wide trace and log switches from that
 * file. The present trace switch is the default for its key, so a missing entry keeps it, while a
 * missing mask or log file turns logging off.
 */
#include "WVS/log/LogSettings.h"

#include "PLATFORM/profile/PrivateProfile.h"
#include "WVS/log/Log.h"
#include "WVS/log/LogSwitches.h"

namespace zebutil {

namespace {
constexpr uint32_t kLogFileChars = 259;
}

std::string LogSettingsPath(const std::string& modulePath)
{
    const size_t name = modulePath.rfind('/') + 1;  // 0 without a folder
    const size_t dot = modulePath.rfind('.');
    // In "/opt/v1.2/libZeb" the last dot lies before the name, so the path stays whole and gives
    // "/opt/v1.2/libZeb.Ini".
    const std::string stem = dot != std::string::npos && dot >= name ? modulePath.substr(0, dot) : modulePath;
    return stem + ".Ini";
}

void ReadLogSettings(const std::string& modulePath)
{
    const std::string ini = LogSettingsPath(modulePath);
    LogSwitches& switches = LogSwitches::Get();
    switches.trace = plat::GetPrivateProfileInt("Trace", "Enabled", switches.trace, ini) != 0 ? 1 : 0;

    const auto mask = static_cast<uint32_t>(plat::GetPrivateProfileInt("Logging", "Enabled", 0, ini));
    char file[kLogFileChars + 1];
    plat::GetPrivateProfileString("Logging", "LogFile", "", file, sizeof file, ini);
    if (mask == 0 || file[0] == '\0') {
        switches.mask = 0;
        switches.SetPath({});
        return;
    }
    EnableLogOutput(mask, file);
}

}  // namespace zebutil
