/*
 * Shares trace and log commands between processes through a block of shared memory. The
 * constructor creates the block or opens an existing one under a set-up lock. A process then joins
 * to get a slot, may publish its name, queues commands into a ring and fetches those it has not
 * seen by comparing a running count with its own. Access to slots and commands goes through the
 * block's own mutex. If the block cannot be used, the methods that take the lock return empty or
 * neutral results.
 */
#include "WVS/log/LogControlBlock.h"

#include "PLATFORM/files/AppendFile.h"
#include "PLATFORM/memory/SharedMemory.h"
#include "PLATFORM/memory/SharedMemoryLock.h"
#include "PLATFORM/system/Process.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace zebutil {
namespace {

// Others hold the set-up lock for the moments of opening or setting up.
constexpr auto kSetupWait = std::chrono::seconds(1);
constexpr const char kMutexName[] = "LSZebUtil_0";

void Complain(const std::string& name, const char* what)
{
    plat::WriteToStandardError("Zeb_Util: trace and log control block " + name + " unusable (" + what +
                               "); running without cross-process control\n");
}

bool IsReady(LSSharedTp& block)
{
    // The acquire pairs with the release store in OpenLocked: whoever sees the flag set also sees
    // the mutex and write index written before it.
    return std::atomic_ref<uint8_t>(block.initialised).load(std::memory_order_acquire) != 0;
}

bool SetUp(LSSharedTp& block)
{
    if (!block.mutex.Init())
        return false;
    std::memcpy(block.mutexName, kMutexName, sizeof kMutexName);
    // -1 means that no command has been queued, so the first one goes to slot 0.
    block.writeIndex = -1;
    return true;
}

}  // namespace

std::string LogControlBlock::DefaultName()
{
    // An empty variable counts as unset. The default name carries the user id, so each user has a
    // block of their own: user 1000 gets "/ZebUtilCtl.1000".
    if (const char* name = std::getenv("ZEB_UTIL_SHM"); name && *name)
        return name;
    return "/ZebUtilCtl." + std::to_string(plat::CurrentUserId());
}

LogControlBlock::LogControlBlock(const std::string& name, const std::function<void()>& beforeReady)
{
    // Holding this lock through the whole opening means that a block found not ready was abandoned
    // and is not still being set up.
    plat::SharedMemoryLock setUp;
    if (!setUp.Acquire(name, kSetupWait))
        Complain(name, "its set-up lock cannot be taken");
    else if (!OpenLocked(name, beforeReady))
        m_memory.reset();
}

LogControlBlock::~LogControlBlock() = default;

// Runs under the set-up lock: every creator holds it until its block is ready.
bool LogControlBlock::OpenLocked(const std::string& name, const std::function<void()>& beforeReady)
{
    m_memory = std::make_unique<plat::SharedMemory>();
    // The second attempt is for a stale block: the first finds the name taken, removes the
    // unusable block, and the next one can create it afresh.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const plat::SharedMemoryResult created = m_memory->Create(name, kLogBlockSize);
        if (created == plat::SharedMemoryResult::Ok) {
            auto* block = static_cast<LSSharedTp*>(m_memory->Data());
            if (beforeReady)
                beforeReady();
            if (!SetUp(*block)) {
                // Removing the name keeps later processes from finding a half-made block.
                plat::SharedMemory::Remove(name);
                Complain(name, "cannot set it up");
                return false;
            }
            // The flag must be stored last; set earlier, it would let a reader use a mutex that is
            // not yet initialised.
            std::atomic_ref<uint8_t>(block->initialised).store(1, std::memory_order_release);
            m_block = block;
            return true;
        }
        if (created != plat::SharedMemoryResult::NameTaken)
            break;
        const plat::SharedMemoryResult opened = m_memory->Open(name, kLogBlockSize);
        if (opened == plat::SharedMemoryResult::NotOwn) {
            Complain(name, "made by another user");  // a block someone else made could name our log file
            return false;
        }
        if (opened == plat::SharedMemoryResult::Ok && IsReady(*static_cast<LSSharedTp*>(m_memory->Data()))) {
            m_block = static_cast<LSSharedTp*>(m_memory->Data());
            return true;
        }
        if (opened == plat::SharedMemoryResult::Failed)
            break;
        // Missing, short or not ready: its creator died in the set-up.
        plat::SharedMemory::Remove(name);
    }
    Complain(name, "cannot create or open it");
    return false;
}

bool LogControlBlock::Lock()
{
    return m_block && m_block->mutex.Lock();
}

void LogControlBlock::Unlock()
{
    // Call only after Lock returned true, as m_block is not checked here.
    m_block->mutex.Unlock();
}

// Needs the lock held. Searching for id 0 finds a free slot; -1 means no match.
int LogControlBlock::FindSlot(uint32_t processId) const
{
    for (int i = 0; i < kLogProcessSlots; ++i)
        if (m_block->processes[i].processId == processId)
            return i;
    return -1;
}

// Returns the present command count, which a caller can hand to CommandsSince as its starting
// point so that older commands are not replayed. Without the lock it returns 0.
uint32_t LogControlBlock::Join(uint32_t processId)
{
    LogControlLock lock(*this);
    if (!lock)
        return 0;
    // Clears slots of processes that no longer exist, and any old record under this id, since the
    // system reuses process ids. This must come before the search for a free slot, or dead entries
    // could fill the table. With no slot free, the process stays unlisted.
    for (LSProcIDTp& slot : m_block->processes)
        if (slot.processId != 0 && (slot.processId == processId || !plat::ProcessExists(slot.processId)))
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
        // Clearing the field first and copying at most its size less one leaves the name
        // zero-terminated and free of remains of a longer one.
        std::memset(record.appName, 0, sizeof record.appName);
        appName.copy(record.appName, sizeof record.appName - 1);
    }
}

bool LogControlBlock::Queue(uint32_t senderId, const LSCommandTp& command)
{
    LogControlLock lock(*this);
    // A sender without a slot, because it has not joined or the table was full, cannot queue.
    if (!lock || FindSlot(senderId) < 0)
        return false;
    // The remainder brings an index beyond the ring back into range, so a damaged value cannot
    // lead to a write outside the array. After the last slot comes slot 0, overwriting the oldest
    // command.
    const int32_t newest = m_block->writeIndex < 0 ? -1 : m_block->writeIndex % kLogCommandSlots;
    const int32_t slot = (newest + 1) % kLogCommandSlots;
    m_block->commands[slot] = command;
    m_block->commands[slot].logFile[sizeof command.logFile - 1] = '\0';
    m_block->writeIndex = slot;
    // Counted after the command is written. The count is atomic because CommandCount reads it
    // without the lock.
    std::atomic_ref<uint32_t>(m_block->commandCount).fetch_add(1, std::memory_order_release);
    return true;
}

uint32_t LogControlBlock::CommandCount() const
{
    if (!m_block)
        return 0;
    // Reads without taking the mutex, which makes it a cheap test for new commands; fetching them
    // still needs CommandsSince.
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
    // Unsigned subtraction stays right when the count wraps: count 2 and seen 0xFFFFFFFF give 3. A
    // reader further behind than the ring is long gets just the commands still in it.
    const uint32_t unseen = std::min<uint32_t>(count - seen, kLogCommandSlots);
    seen = count;
    if (newest < 0 || newest >= kLogCommandSlots)
        return commands;  // nothing queued yet, or a damaged block
    // Goes from the oldest unseen command to the newest. With newest 1 and three unseen, the slots
    // are the last one, then 0, then 1; adding the ring size keeps the remainder from going
    // negative.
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
            // Other processes can write to the block, so the zero is forced on the private copy
            // before anyone reads the name as a string.
            list.back().appName[sizeof slot.appName - 1] = '\0';
        }
    }
    return list;
}

}  // namespace zebutil
