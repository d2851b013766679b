#pragma once

#include "PLATFORM/Export.h"
#include "WVS/log/LogControlLayout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class SharedMemory;
}

namespace zebutil {

// The control block shared by every process of the user that loads the utility
// library: a shared-memory object with a process-shared robust mutex. The
// first process to open the name sets it up; the object outlives its
// processes. Opening and set-up run under the block's lock, which dies with
// its holder, so a block found unfinished was left by a creator that died: it
// is removed and made again.
class ZEB_EXPORT LogControlBlock {
public:
    // Opens or creates the block. On failure one line goes to stderr and the
    // block stays unusable (IsValid() false); the process runs without it.
    // Tests stop a creator in `beforeReady` to leave a half-made block.
    explicit LogControlBlock(const std::string& name, const std::function<void()>& beforeReady = {});
    ~LogControlBlock();
    LogControlBlock(const LogControlBlock&) = delete;
    LogControlBlock& operator=(const LogControlBlock&) = delete;

    // "/ZebUtilCtl.<uid>", or $ZEB_UTIL_SHM when set.
    static std::string DefaultName();

    bool IsValid() const { return m_block != nullptr; }

    // Takes the mutex without time-out; a holder that died leaves it consistent
    // again. False when the block is unusable.
    bool Lock();
    void Unlock();

    // Frees the slots of processes that are gone and of an earlier process with
    // this id, then takes the first free slot (none when all are taken).
    // Returns the number of commands queued so far.
    uint32_t Join(uint32_t processId);
    void Leave(uint32_t processId);
    // Stores the application name in the slot of the process, if it has one.
    void Publish(uint32_t processId, const std::string& appName);

    // Queues a command when the sender has a slot; false otherwise.
    bool Queue(uint32_t senderId, const LSCommandTp& command);

    // Number of commands ever queued, read without the mutex.
    uint32_t CommandCount() const;
    // The commands queued since `seen` (at most the last ten, oldest first);
    // `seen` becomes the current count.
    std::vector<LSCommandTp> CommandsSince(uint32_t& seen);

    // The occupied process slots in slot order.
    std::vector<LSProcIDTp> Processes();

    // The raw bytes, for callers that check the layout.
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(m_block); }

private:
    bool OpenLocked(const std::string& name, const std::function<void()>& beforeReady);
    int FindSlot(uint32_t processId) const;

    std::unique_ptr<plat::SharedMemory> m_memory;
    LSSharedTp* m_block = nullptr;  // in m_memory
};

// Holds the block's mutex for a scope.
class LogControlLock {
public:
    explicit LogControlLock(LogControlBlock& block) : m_block(block), m_locked(block.Lock()) {}
    ~LogControlLock()
    {
        if (m_locked)
            m_block.Unlock();
    }
    LogControlLock(const LogControlLock&) = delete;
    LogControlLock& operator=(const LogControlLock&) = delete;
    explicit operator bool() const { return m_locked; }

private:
    LogControlBlock& m_block;
    bool m_locked;
};

}  // namespace zebutil
