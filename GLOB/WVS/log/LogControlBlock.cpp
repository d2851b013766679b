#include "WVS/log/LogControlBlock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace zebutil {
namespace {

constexpr auto kSetupWait = std::chrono::seconds(1);
constexpr const char kMutexName[] = "LSZebUtil_0";

void Complain(const std::string& name, const char* what)
{
    std::string line = "Zeb_Util: trace and log control block " + name + " unusable (" + what +
                       "); running without cross-process control\n";
    (void)!write(2, line.data(), line.size());
}

// Waits, with a short sleep, until `ready` holds or the set-up time is over.
template <class Pred>
bool WaitFor(Pred ready)
{
    const auto deadline = std::chrono::steady_clock::now() + kSetupWait;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool ProcessGone(uint32_t pid)
{
    return kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

}  // namespace

std::string LogControlBlock::DefaultName()
{
    if (const char* name = std::getenv("ZEB_UTIL_SHM"); name && *name)
        return name;
    return "/ZebUtilCtl." + std::to_string(getuid());
}

LogControlBlock::LogControlBlock(const std::string& name)
{
    for (int attempt = 0; attempt < 2 && !m_block; ++attempt) {
        int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (!Create(fd))
                Complain(name, "cannot set it up");
            close(fd);
            return;
        }
        if (errno != EEXIST)
            break;
        fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
        if (fd < 0)
            continue;  // removed meanwhile: create it anew
        const bool attached = Attach(fd);
        close(fd);
        if (!attached) {
            Complain(name, "not set up by its creator, or not ours");
            return;
        }
    }
    if (!m_block)
        Complain(name, std::strerror(errno));
}

LogControlBlock::~LogControlBlock()
{
    if (m_block)
        munmap(m_block, kLogBlockSize);
}

bool LogControlBlock::Create(int fd)
{
    if (ftruncate(fd, kLogBlockSize) != 0)
        return false;
    void* mem = mmap(nullptr, kLogBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mem == MAP_FAILED)
        return false;
    auto* block = static_cast<LSSharedTp*>(mem);
    std::memset(block, 0, kLogBlockSize);
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    const int rc = pthread_mutex_init(&block->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    if (rc != 0) {
        munmap(mem, kLogBlockSize);
        return false;
    }
    std::memcpy(block->mutexName, kMutexName, sizeof kMutexName);
    block->writeIndex = -1;
    std::atomic_ref<uint8_t>(block->initialised).store(1, std::memory_order_release);
    m_block = block;
    return true;
}

bool LogControlBlock::Attach(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid())
        return false;  // a block someone else made could name our log file
    const bool sized = WaitFor([&] {
        return fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) >= kLogBlockSize;
    });
    if (!sized)
        return false;
    void* mem = mmap(nullptr, kLogBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mem == MAP_FAILED)
        return false;
    auto* block = static_cast<LSSharedTp*>(mem);
    if (!WaitFor([&] { return std::atomic_ref<uint8_t>(block->initialised).load(std::memory_order_acquire) != 0; })) {
        munmap(mem, kLogBlockSize);
        return false;
    }
    m_block = block;
    return true;
}

bool LogControlBlock::Lock()
{
    if (!m_block)
        return false;
    const int rc = pthread_mutex_lock(&m_block->mutex);
    if (rc == EOWNERDEAD)
        return pthread_mutex_consistent(&m_block->mutex) == 0;
    return rc == 0;
}

void LogControlBlock::Unlock()
{
    pthread_mutex_unlock(&m_block->mutex);
}

int LogControlBlock::FindSlot(uint32_t processId) const
{
    for (int i = 0; i < kLogProcessSlots; ++i)
        if (m_block->processes[i].processId == processId)
            return i;
    return -1;
}

uint32_t LogControlBlock::Join(uint32_t processId)
{
    LogControlLock lock(*this);
    if (!lock)
        return 0;
    for (LSProcIDTp& slot : m_block->processes)
        if (slot.processId != 0 && (slot.processId == processId || ProcessGone(slot.processId)))
            slot = LSProcIDTp{};
    if (const int free = FindSlot(0); free >= 0)
        m_block->processes[free].processId = processId;
    return m_block->commandCount;
}

void LogControlBlock::Leave(uint32_t processId)
{
    LogControlLock lock(*this);
    if (!lock)
        return;
    if (const int slot = FindSlot(processId); slot >= 0)
        m_block->processes[slot] = LSProcIDTp{};
}

void LogControlBlock::Publish(uint32_t processId, const std::string& appName)
{
    LogControlLock lock(*this);
    if (!lock)
        return;
    if (const int slot = FindSlot(processId); slot >= 0) {
        LSProcIDTp& record = m_block->processes[slot];
        std::memset(record.appName, 0, sizeof record.appName);
        appName.copy(record.appName, sizeof record.appName - 1);
    }
}

bool LogControlBlock::Queue(uint32_t senderId, const LSCommandTp& command)
{
    LogControlLock lock(*this);
    if (!lock || FindSlot(senderId) < 0)
        return false;
    const int32_t newest = m_block->writeIndex < 0 ? -1 : m_block->writeIndex % kLogCommandSlots;
    const int32_t slot = (newest + 1) % kLogCommandSlots;
    m_block->commands[slot] = command;
    m_block->commands[slot].logFile[sizeof command.logFile - 1] = '\0';
    m_block->writeIndex = slot;
    std::atomic_ref<uint32_t>(m_block->commandCount).fetch_add(1, std::memory_order_release);
    return true;
}

uint32_t LogControlBlock::CommandCount() const
{
    if (!m_block)
        return 0;
    return std::atomic_ref<uint32_t>(m_block->commandCount).load(std::memory_order_acquire);
}

std::vector<LSCommandTp> LogControlBlock::CommandsSince(uint32_t& seen)
{
    std::vector<LSCommandTp> commands;
    LogControlLock lock(*this);
    if (!lock)
        return commands;
    const uint32_t count = m_block->commandCount;
    const int32_t newest = m_block->writeIndex;
    const uint32_t unseen = std::min<uint32_t>(count - seen, kLogCommandSlots);
    seen = count;
    if (newest < 0 || newest >= kLogCommandSlots)
        return commands;  // nothing queued yet, or a damaged block
    for (uint32_t i = unseen; i > 0; --i) {
        const int32_t slot = (newest - static_cast<int32_t>(i) + 1 + kLogCommandSlots) % kLogCommandSlots;
        commands.push_back(m_block->commands[slot]);
        commands.back().logFile[sizeof commands.back().logFile - 1] = '\0';
    }
    return commands;
}

std::vector<LSProcIDTp> LogControlBlock::Processes()
{
    std::vector<LSProcIDTp> list;
    LogControlLock lock(*this);
    if (!lock)
        return list;
    for (const LSProcIDTp& slot : m_block->processes) {
        if (slot.processId != 0) {
            list.push_back(slot);
            list.back().appName[sizeof slot.appName - 1] = '\0';
        }
    }
    return list;
}

}  // namespace zebutil
