/*
 * Passes finished trace and log text to the platform layer, and builds the creation header that it
 * hands over when a log file is started.
 */
#include "WVS/log/LogSink.h"

#include "PLATFORM/files/AppendFile.h"

#include <ctime>

namespace zebutil {
namespace {

std::string Header()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64] = "";
    asctime_r(&local, stamp);
    std::string when(stamp);
    // asctime_r ends its text with a newline, which would otherwise put the closing full stop on a
    // line of its own.
    while (!when.empty() && (when.back() == '\n' || when.back() == '\r'))
        when.pop_back();
    return "Zeb-Logfile - created on " + when + ".\r\n\r\n";
}

}  // namespace

void WriteToDebugger(std::string_view text)
{
    plat::WriteToStandardError(text);
}

void AppendToLogFile(const std::string& path, std::string_view text)
{
    if (!path.empty())
        plat::AppendToFile(path, text);  // a message that cannot be written is lost
}

bool StartLogFile(const std::string& path)
{
    return plat::StartFileWithHeader(path, Header());
}

}  // namespace zebutil
