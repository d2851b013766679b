/*
 * Formats printf-style messages and sends them to the debugger output, the log file or both. The
 * variadic functions forward to Trace or Log, which first call PrepareOutput, then read the
 * process-wide switches and format only when some output is on. LogErr and the system-error
 * functions build on these, apart from TrcLastSysErrTxt, which ignores the switches. The enable
 * and disable functions change the same switches.
 */
#include "WVS/log/Log.h"

#include "PLATFORM/text/CFormat.h"
#include "WVS/log/LogSink.h"
#include "WVS/log/LogStuff.h"
#include "WVS/log/LogSwitches.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

namespace zebutil {
namespace {

constexpr size_t kMessageChars = 511;  // of a 512-byte message buffer
constexpr size_t kLineChars = 509;     // before "\r\n"

// None is for messages without a class, logged under any non-zero mask; Masked needs a bit in
// common with the mask.
enum class Classes { None, Masked };

std::string Format(bool line, const char* format, va_list args)
{
    if (!line)
        return plat::VFormatCLimited(kMessageChars, format, args);
    // The text is cut to 509 characters before the line end is added, so the line end survives and
    // the total stays within 511.
    return plat::VFormatCLimited(kLineChars, format, args) + "\r\n";
}

void Trace(bool line, const char* format, va_list args)
{
    CLogStuff::GetInstance().PrepareOutput();
    if (LogSwitches::Get().trace == 0)
        return;
    WriteToDebugger(Format(line, format, args));
}

void Log(Classes kind, uint32_t classes, bool line, const char* format, va_list args)
{
    // This comes before the switches are read, so that a change it makes to them already counts
    // for this message.
    CLogStuff::GetInstance().PrepareOutput();
    LogSwitches& switches = LogSwitches::Get();
    const bool trace = switches.trace != 0;
    const uint32_t mask = switches.mask;
    // With mask 1, class 256 is not logged but 257 is, as they share bit 1. Tracing does not look
    // at the classes.
    const bool toFile = kind == Classes::None ? mask != 0 : (classes & mask) != 0;
    if (!trace && !toFile)
        return;
    const std::string text = Format(line, format, args);
    if (trace)
        WriteToDebugger(text);
    if (toFile)
        AppendToLogFile(switches.Path(), text);
}

std::string SystemMessage(int number)
{
    char buffer[256];
    // The GNU form of strerror_r returns the text's address, which need not be the buffer, so the
    // result is used and not the buffer.
    std::string text = strerror_r(number, buffer, sizeof buffer);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

}  // namespace

LogSwitches& LogSwitches::Get()
{
    // Never destroyed: static destructors of other libraries may still log.
    static LogSwitches* switches = new LogSwitches;
    return *switches;
}

// va_start needs the last named parameter, so each function using this macro must call it
// "format". va_start and va_end must also run in the same function.
#define ZEB_FORWARD(call)      \
    va_list args;              \
    va_start(args, format);    \
    call;                      \
    va_end(args)

void TrcMsg(const char* format, ...) { ZEB_FORWARD(Trace(false, format, args)); }
void TrcMsgLn(const char* format, ...) { ZEB_FORWARD(Trace(true, format, args)); }
void LogMsg(const char* format, ...) { ZEB_FORWARD(Log(Classes::None, 0, false, format, args)); }
void LogMsgLn(const char* format, ...) { ZEB_FORWARD(Log(Classes::None, 0, true, format, args)); }
void LogMsg(uint32_t classes, const char* format, ...)
{
    ZEB_FORWARD(Log(Classes::Masked, classes, false, format, args));
}
void LogMsgLn(uint32_t classes, const char* format, ...)
{
    ZEB_FORWARD(Log(Classes::Masked, classes, true, format, args));
}
void LogErr(const char* format, ...)
{
    ZEB_FORWARD(Log(Classes::Masked, kLogClassError, true, format, args));
}

#undef ZEB_FORWARD

void LogSysErr(const char* text)
{
    // errno is saved first because later calls may overwrite it.
    const int number = errno;
    if (number == 0 || !text)
        return;
    LogErr("%s - SysError: %s", text, SystemMessage(number).c_str());
}

void LogSysErrMsg(const char* text, int32_t number)
{
    if (number == 0)
        return;
    const LogSwitches& switches = LogSwitches::Get();
    if (switches.trace == 0 && switches.mask == 0)
        return;
    LogMsg("%s - SysErr-Description: \"%s\".\r\n", text ? text : "", SystemMessage(number).c_str());
}

void TrcLastSysErrTxt()
{
    const int number = errno;
    WriteToDebugger(number == 0 ? std::string("ERROR_SUCCESS\r\n") : SystemMessage(number) + "\r\n");
}

void EnableTraceOutput() { LogSwitches::Get().trace = 1; }
void DisableTraceOutput() { LogSwitches::Get().trace = 0; }

void EnableLogOutput(const char* file)
{
    EnableLogOutput(0xFFFFFFFFu, file);
}

void EnableLogOutput(uint32_t mask, const char* file)
{
    LogSwitches& switches = LogSwitches::Get();
    // The mask takes effect even when no file is given or the file cannot be started; the former
    // path then stays in use.
    switches.mask = mask;
    if (file && StartLogFile(file))
        switches.SetPath(file);
}

void DisableLogOutput() { LogSwitches::Get().mask = 0; }

}  // namespace zebutil
