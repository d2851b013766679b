#include "PLATFORM/system/Spawn.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace plat {
namespace {

// posix_spawn attributes that cut the child loose from the caller's session,
// signal mask and signal handlers.
class DetachedAttributes {
public:
    DetachedAttributes()
    {
        posix_spawnattr_init(&m_attr);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&m_attr, &none);
        posix_spawnattr_setsigdefault(&m_attr, &all);
        posix_spawnattr_setflags(&m_attr,
                                 POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~DetachedAttributes() { posix_spawnattr_destroy(&m_attr); }
    const posix_spawnattr_t* Get() const { return &m_attr; }

private:
    posix_spawnattr_t m_attr;
};

// Only standard input, output and error pass to the child: it must not keep
// the caller's serial ports, sockets or lock files open.
class StandardFdsOnly {
public:
    StandardFdsOnly()
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_addclosefrom_np(&m_actions, 3);
    }
    ~StandardFdsOnly() { posix_spawn_file_actions_destroy(&m_actions); }
    const posix_spawn_file_actions_t* Get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

}  // namespace

SpawnResult SpawnDetached(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const DetachedAttributes attributes;
    const StandardFdsOnly fds;
    pid_t pid = -1;
    const bool searchPath = program.find('/') == std::string::npos;
    const int error = searchPath
        ? posix_spawnp(&pid, program.c_str(), fds.Get(), attributes.Get(), argv.data(), environ)
        : posix_spawn(&pid, program.c_str(), fds.Get(), attributes.Get(), argv.data(), environ);
    if (error != 0)
        return {-1, error};

    std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {pid, 0};
}

}  // namespace plat
