#include "WVS/log/Log.h"

#include <cstdarg>
#include <cstdio>

// Stand-in until the log output with its switches exists: every line goes to stderr.
namespace zebutil {
namespace {
void Write(const char* format, va_list args, bool newline)
{
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    std::fprintf(stderr, newline ? "%s\r\n" : "%s", text);
}
}  // namespace

void LogMsg(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Write(format, args, false);
    va_end(args);
}

void LogMsgLn(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Write(format, args, true);
    va_end(args);
}

void LogMsg(uint32_t, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Write(format, args, false);
    va_end(args);
}

void LogMsgLn(uint32_t, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Write(format, args, true);
    va_end(args);
}
}  // namespace zebutil
