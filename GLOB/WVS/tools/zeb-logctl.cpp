// Switches the tracing and logging of running processes through the shared
// control block, and lists the processes that have joined it.
#include "WVS/log/LogStuff.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: zeb-logctl list\n"
                 "       zeb-logctl trace PID on|off\n"
                 "       zeb-logctl log PID MASK FILE\n"
                 "       zeb-logctl log PID off\n");
    return 2;
}

bool ParseNumber(const std::string& text, uint32_t& value)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || end == text.c_str() || *end != '\0' || text[0] == '-' || n > 0xFFFFFFFFull)
        return false;
    value = static_cast<uint32_t>(n);
    return true;
}

// The addressed process has its own working folder.
std::string Absolute(const std::string& path)
{
    if (path.rfind('/', 0) == 0)
        return path;
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

int Queued(bool queued)
{
    if (queued)
        return 0;
    std::fprintf(stderr, "zeb-logctl: the command could not be queued (no control block, or no free slot)\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    using zebutil::CLogStuff;
    const std::vector<std::string> args(argv + 1, argv + argc);
    CLogStuff& agent = CLogStuff::GetInstance();

    if (args.size() == 1 && args[0] == "list") {
        std::vector<zebutil::LSProcIDTp> list;
        CLogStuff::GetZebApps(list);
        for (const auto& p : list)
            std::printf("%u\t%s\n", p.processId, p.appName);
        return 0;
    }
    uint32_t pid = 0;
    if (args.size() < 3 || !ParseNumber(args[1], pid) || pid == 0)
        return Usage();
    if (args[0] == "trace" && args.size() == 3 && (args[2] == "on" || args[2] == "off"))
        return Queued(agent.SetTrcState(pid, args[2] == "on" ? 1 : 0));
    if (args[0] == "log" && args.size() == 3 && args[2] == "off")
        return Queued(agent.SetLogState(pid, 0, nullptr));
    uint32_t mask = 0;
    if (args[0] == "log" && args.size() == 4 && ParseNumber(args[2], mask) && mask != 0 && mask <= 0x7FFFFFFF) {
        const std::string file = Absolute(args[3]);
        if (file.size() >= sizeof(zebutil::LSCommandTp::logFile)) {
            std::fprintf(stderr, "zeb-logctl: the log file path is longer than %zu bytes\n",
                         sizeof(zebutil::LSCommandTp::logFile) - 1);
            return 2;
        }
        return Queued(agent.SetLogState(pid, static_cast<int32_t>(mask), file.c_str()));
    }
    return Usage();
}
