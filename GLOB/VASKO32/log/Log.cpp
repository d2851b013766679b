/*
 * Formats printf-style messages and sends them to the debugger output, the log file or both. The
 * switches sit in one record behind a mutex, and a message call works on a copy of it, so the lock
 * is not held while text is formatted or written. The trace calls look at the debug switch alone,
 * the log calls at both switches. System error texts come from an installed source or from
 * strerror_r.
 */
#include "VASKO32/log/Log.h"

#include "PLATFORM/files/AppendFile.h"
#include "PLATFORM/text/CFormat.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <mutex>

namespace vasko32 {
namespace {

constexpr size_t kMsgLimit = 512;
constexpr size_t kMsgLnLimit = 515;
constexpr const char* kLineEnd = "\r\n";

// Set on the GUI thread while port threads log.
struct Switches {
    bool debugOutput = false;  // nothing in this library turns it on
    bool fileLog = false;
    std::string path;
    std::function<std::string(int32_t)> errorTextSource;
};

std::mutex g_mutex;
Switches g_switches;

Switches Snapshot()
{
    std::lock_guard lock(g_mutex);
    return g_switches;
}

void WriteDebugOutput(const std::string& text)
{
    plat::WriteToStandardError(text);
}

void AppendToFile(const std::string& path, const std::string& text)
{
    plat::AppendToFile(path, text, false);  // a text that fails is lost; later ones try again
}

void Trace(size_t limit, const char* lineEnd, const char* format, va_list args)
{
    if (!Snapshot().debugOutput)
        return;
    WriteDebugOutput(plat::VFormatCLimited(limit, format, args) + lineEnd);
}

void Log(size_t limit, const char* lineEnd, const char* format, va_list args)
{
    const Switches switches = Snapshot();
    if (!switches.debugOutput && !switches.fileLog)
        return;
    // Formatted once for both outputs, because a va_list cannot be walked twice without a copy.
    // The line end is added after the limit has been applied.
    const std::string text = plat::VFormatCLimited(limit, format, args) + lineEnd;
    if (switches.debugOutput)
        WriteDebugOutput(text);
    if (switches.fileLog)
        AppendToFile(switches.path, text);
}

std::string SystemErrorText(int32_t code)
{
    std::string text;
    // The copied source runs outside the lock, so it may log something itself without a deadlock
    // on g_mutex.
    if (auto source = Snapshot().errorTextSource) {
        text = source(code);
    } else {
        char buffer[256];
        // Relies on the GNU strerror_r: it returns the text, which need not be in buffer.
        text = strerror_r(code, buffer, sizeof buffer);  // "Unknown error N" when it has none
    }
    // Callers put the text in quotes or add their own line end, so "text\r\n" becomes "text".
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

}  // namespace

void TrcMsg(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Trace(kMsgLimit, "", format, args);
    va_end(args);
}

void TrcMsgLn(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Trace(kMsgLnLimit, kLineEnd, format, args);
    va_end(args);
}

void EnableLogOutput(const char* path)
{
    std::lock_guard lock(g_mutex);
    if (!path) {
        g_switches.fileLog = !g_switches.path.empty();
        return;
    }
    // The empty append tests the new path first; on failure the old path and switch stay as they
    // were.
    if (!plat::AppendToFile(path, {}))  // creates it when missing
        return;
    g_switches.path = path;
    g_switches.fileLog = true;
}

void DisableLogOutput()
{
    std::lock_guard lock(g_mutex);
    // The path stays, so EnableLogOutput(nullptr) can resume with it.
    g_switches.fileLog = false;
}

void LogMsg(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Log(kMsgLimit, "", format, args);
    va_end(args);
}

void LogMsgLn(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Log(kMsgLnLimit, kLineEnd, format, args);
    va_end(args);
}

void LogSysErrMsg(const char* text, int32_t code)
{
    if (code == 0)
        return;
    LogMsg("%s - SysErr-Description: \"%s\".\r\n", text ? text : "",
           SystemErrorText(code).c_str());
}

void TrcLastSysErrTxt()
{
    // Read before anything else, since later calls may overwrite errno.
    const int code = errno;
    WriteDebugOutput(code == 0 ? std::string("ERROR_SUCCESS") + kLineEnd
                               : SystemErrorText(code) + kLineEnd);
}

namespace detail {
void SetSystemErrorTextSource(std::function<std::string(int32_t)> source)
{
    std::lock_guard lock(g_mutex);
    g_switches.errorTextSource = std::move(source);
}
}  // namespace detail

}  // namespace vasko32
