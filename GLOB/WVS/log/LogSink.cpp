#include "WVS/log/LogSink.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <ctime>
#include <locale.h>

namespace zebutil {
namespace {

int OpenForAppend(const std::string& path)
{
    return open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

void WriteAll(int fd, std::string_view text)
{
    (void)!write(fd, text.data(), text.size());
}

std::string Header()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64] = "";
    asctime_r(&local, stamp);
    std::string when(stamp);
    while (!when.empty() && (when.back() == '\n' || when.back() == '\r'))
        when.pop_back();
    return "Zeb-Logfile - created on " + when + ".\r\n\r\n";
}

}  // namespace

size_t FormatInC(char* buffer, size_t size, const char* format, va_list args)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const locale_t previous = uselocale(cLocale);
    const int n = std::vsnprintf(buffer, size, format, args);
    uselocale(previous);
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}

void WriteToDebugger(std::string_view text)
{
    WriteAll(2, text);
}

void AppendToLogFile(const std::string& path, std::string_view text)
{
    if (path.empty())
        return;
    const int fd = OpenForAppend(path);
    if (fd < 0)
        return;
    WriteAll(fd, text);
    close(fd);
}

bool StartLogFile(const std::string& path)
{
    const int fd = OpenForAppend(path);
    if (fd < 0)
        return false;
    // Two processes starting the same file at once write one header.
    flock(fd, LOCK_EX);
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size == 0)
        WriteAll(fd, Header());
    close(fd);  // releases the lock
    return true;
}

}  // namespace zebutil
