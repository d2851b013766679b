#pragma once

#include "PLATFORM/Export.h"
#include "WVS/log/LogControlLayout.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zebutil {

class LogControlBlock;

// This process's agent in the shared trace and log control block: it joins the
// block, publishes the application name, queues commands for other processes
// and applies the ones addressed to this process to its switches.
class ZEB_EXPORT CLogStuff {
public:
    CLogStuff();  // the process's block (LogControlBlock::DefaultName)
    explicit CLogStuff(const std::string& blockName);
    ~CLogStuff();  // leaves the block
    CLogStuff(const CLogStuff&) = delete;
    CLogStuff& operator=(const CLogStuff&) = delete;

    // Lives until the process ends; the library's unload makes it leave.
    static CLogStuff& GetInstance();

    // With the path of the utility library: joins the block, publishes the
    // application name and reads the settings file beside the library.
    // With null: publishes the application name if that is still to be done.
    void Init(const char* modulePath);

    // Queue a command for a process; a negative state, or a positive mask
    // without a file, queues nothing, and so does a process without a slot.
    // True when the command was queued.
    bool SetTrcState(uint32_t processId, int32_t state);
    bool SetLogState(uint32_t processId, int32_t mask, const char* file);

    // Frees this process's slot in the block; trace and log calls go on working.
    void Leave();

    // Applies the queued commands addressed to this process.
    void UpdateLocalState();

    // Every occupied process slot of the process's block, in slot order.
    static void GetZebApps(std::vector<LSProcIDTp>& list);

    // Run by every trace and log function before it tests the switches.
    void PrepareOutput();

protected:
    bool LockMutex();
    void ReleaseMutex();

private:
    void Join();
    void PublishName();

    const std::string m_blockName;
    std::unique_ptr<LogControlBlock> m_block;
    uint32_t m_processId = 0;
    std::atomic<uint32_t> m_seen{0};     // commands of the block seen so far
    std::atomic<bool> m_published{false};
    std::mutex m_applyMutex;             // applies commands in their order
};

}  // namespace zebutil
