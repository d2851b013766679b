#pragma once

#include "PLATFORM/sync/ProcessMutex.h"

#include <cstddef>
#include <cstdint>

// Byte layout of the trace and log control block that every process of the
// user shares. The offsets are fixed: outside control tools read and write them.
namespace zebutil {

constexpr int kLogCommandSlots = 10;
constexpr int kLogProcessSlots = 10;

// One process that has joined the block; a slot whose processId is 0 is free.
struct LSProcIDTp {
    uint32_t reserved[2];
    uint32_t processId;
    char appName[116];  // at most 115 characters, zero-padded
};
static_assert(sizeof(LSProcIDTp) == 128);
static_assert(offsetof(LSProcIDTp, processId) == 8);
static_assert(offsetof(LSProcIDTp, appName) == 12);

// One queued command for one process.
struct LSCommandTp {
    uint32_t reserved[2];
    uint32_t processId;
    int32_t trcState;  // -1 leave, 0 off, else on
    int32_t logState;  // -1 leave, 0 off, positive = class mask to set
    char logFile[236]; // at most 235 characters
};
static_assert(sizeof(LSCommandTp) == 256);
static_assert(offsetof(LSCommandTp, processId) == 8);
static_assert(offsetof(LSCommandTp, trcState) == 12);
static_assert(offsetof(LSCommandTp, logState) == 16);
static_assert(offsetof(LSCommandTp, logFile) == 20);

constexpr size_t kLogBlockSize = 4096;
constexpr size_t kLogBlockUsed = 0xF20;  // the part outside tools know
constexpr size_t kLogMutexOffset = 0xF20;
constexpr size_t kLogCounterOffset = 0xF80;

struct LSSharedTp {
    uint8_t initialised;   // set last, with a release store, by the creator
    uint8_t unused[7];
    char mutexName[20];
    int32_t writeIndex;    // slot of the newest command, -1 when none
    LSCommandTp commands[kLogCommandSlots];
    LSProcIDTp processes[kLogProcessSlots];
    // Behind the known part: the lock and the number of commands ever queued,
    // which lets a process see that it missed ten or more of them.
    plat::ProcessMutex mutex;
    uint8_t spare[kLogCounterOffset - kLogMutexOffset - sizeof(plat::ProcessMutex)];
    uint32_t commandCount;
    uint8_t tail[kLogBlockSize - kLogCounterOffset - sizeof(uint32_t)];
};
static_assert(offsetof(LSSharedTp, initialised) == 0x000);
static_assert(offsetof(LSSharedTp, mutexName) == 0x008);
static_assert(offsetof(LSSharedTp, writeIndex) == 0x01C);
static_assert(offsetof(LSSharedTp, commands) == 0x020);
static_assert(offsetof(LSSharedTp, processes) == 0xA20);
static_assert(offsetof(LSSharedTp, mutex) == kLogMutexOffset);
static_assert(offsetof(LSSharedTp, commandCount) == kLogCounterOffset);
static_assert(sizeof(LSSharedTp) == kLogBlockSize);
static_assert(offsetof(LSSharedTp, processes) + sizeof(LSSharedTp::processes) == kLogBlockUsed);

}  // namespace zebutil
