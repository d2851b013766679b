// Switches the tracing and logging of running processes through the shared
// control block, and lists the processes that have joined it.
#include "PLATFORM/system/InfoSwitches.h"
#include "PLATFORM/system/Process.h"
#include "WVS/log/LogStuff.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char kUsage[] =
    "usage: zeb-logctl list                  the processes that joined the control block\n"
    "       zeb-logctl trace PID on|off      switch the tracing of a process\n"
    "       zeb-logctl log PID MASK FILE     log the classes of MASK to FILE\n"
    "       zeb-logctl log PID off           switch its logging off\n"
    "       zeb-logctl --help | --version\n";

int BadArgument(const std::string& argument)
{
    std::fprintf(stderr, "zeb-logctl: bad argument \"%s\"\n%s", argument.c_str(), kUsage);
    return 2;
}

int MissingArgument()
{
    std::fprintf(stderr, "zeb-logctl: an argument is missing\n%s", kUsage);
    return 2;
}

// On failure value keeps what it held, so callers must look at the result first.
bool ParseNumber(const std::string& text, uint32_t& value)
{
    char* end = nullptr;
    errno = 0;
    // Base 0 takes the base from the prefix: "31" and "0x1F" both give 31, and "037" is read as
    // octal and gives 31 too.
    const unsigned long long n = std::strtoull(text.c_str(), &end, 0);
    // errno catches numbers beyond 64 bits, the two tests of end catch text without digits and
    // trailing characters as in "12x". The minus sign needs its own test because strtoull accepts
    // it and wraps: "-18446744073709551615" would give 1.
    if (errno != 0 || end == text.c_str() || *end != '\0' || text[0] == '-' || n > 0xFFFFFFFFull)
        return false;
    value = static_cast<uint32_t>(n);
    return true;
}

// The addressed process has its own working folder.
std::string Absolute(const std::string& path)
{
    // With an error code the call reports failure instead of throwing; the path is then passed on
    // as it was typed.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

// Status 0 means that the command was queued, not that the addressed process has carried it out.
int Queued(bool queued)
{
    if (queued)
        return 0;
    std::fprintf(stderr, "zeb-logctl: the command could not be queued (no control block, or no free slot)\n");
    return 1;
}

int List()
{
    std::vector<zebutil::LSProcIDTp> list;
    zebutil::CLogStuff::GetZebApps(list);
    for (const auto& p : list)
        std::printf("%u\t%s\n", p.processId, p.appName);
    return 0;
}

// args: PID on|off
int Trace(const std::vector<std::string>& args, uint32_t pid)
{
    // args[0] is still the PID, so the state is args[1].
    if (args.size() < 2)
        return MissingArgument();
    if (args[1] != "on" && args[1] != "off")
        return BadArgument(args[1]);
    if (args.size() > 2)
        return BadArgument(args[2]);
    return Queued(zebutil::CLogStuff::GetInstance().SetTrcState(pid, args[1] == "on" ? 1 : 0));
}

// args: PID off, or PID MASK FILE
int Log(const std::vector<std::string>& args, uint32_t pid)
{
    if (args.size() < 2)
        return MissingArgument();
    // Tested before the number is parsed, as "off" is no number. Switching off is sent as mask 0
    // without a file, which is why a typed mask of 0 is refused below.
    if (args[1] == "off")
        return args.size() > 2 ? BadArgument(args[2])
                               : Queued(zebutil::CLogStuff::GetInstance().SetLogState(pid, 0, nullptr));
    uint32_t mask = 0;
    // The upper limit is the largest value that stays positive in the cast to int32_t at the end.
    if (!ParseNumber(args[1], mask) || mask == 0 || mask > 0x7FFFFFFF)
        return BadArgument(args[1]);
    if (args.size() < 3)
        return MissingArgument();
    if (args.size() > 3)
        return BadArgument(args[3]);
    const std::string file = Absolute(args[2]);
    // Measured after the path was made absolute, since that can lengthen it. The field also needs
    // room for the terminating zero, so a path of exactly its size is already too long.
    if (file.size() >= sizeof(zebutil::LSCommandTp::logFile)) {
        std::fprintf(stderr, "zeb-logctl: the log file path \"%s\" is longer than %zu bytes\n", file.c_str(),
                     sizeof(zebutil::LSCommandTp::logFile) - 1);
        return 2;
    }
    return Queued(zebutil::CLogStuff::GetInstance().SetLogState(pid, static_cast<int32_t>(mask), file.c_str()));
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return MissingArgument();
    const std::string& command = args[0];
    if ((plat::IsInfoSwitch(command) || command == "list") && args.size() > 1)
        return BadArgument(args[1]);
    if (plat::IsInfoSwitch(command)) {
        plat::AnswerInfoSwitch(command, "zeb-logctl", kUsage);
        return 0;
    }
    if (command == "list")
        return List();
    if (command != "trace" && command != "log")
        return BadArgument(command);
    if (args.size() < 2)
        return MissingArgument();
    uint32_t pid = 0;
    if (!ParseNumber(args[1], pid) || pid == 0)
        return BadArgument(args[1]);
    // Checked before anything is queued, so a mistyped PID does not take up a slot.
    if (!plat::ProcessExists(pid)) {
        std::fprintf(stderr, "zeb-logctl: no process %s is running\n", args[1].c_str());
        return 1;
    }
    // Drops the command word: "log 42 off" leaves {"42", "off"}, the order in which Trace and Log
    // index their arguments.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    return command == "trace" ? Trace(rest, pid) : Log(rest, pid);
}
