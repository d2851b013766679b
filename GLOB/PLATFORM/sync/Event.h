#pragma once

#include "PLATFORM/Export.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <span>

// Results of a wait, numbered as the original's waits numbered them.
constexpr uint32_t INFINITE = 0xFFFFFFFF;       // wait without time limit
constexpr uint32_t WAIT_OBJECT_0 = 0;           // + index of the object that ended the wait
constexpr uint32_t WAIT_TIMEOUT = 258;
constexpr uint32_t WAIT_FAILED = 0xFFFFFFFF;

class CEvent;

namespace plat {

// Conditions of a descriptor in a wait.
enum WaitFdFlag : short {
    kFdReadable = 0x1,
    kFdWritable = 0x2,
    kFdHangup = 0x4,  // reported whether asked for or not
    kFdError = 0x8,   // reported whether asked for or not
    // A stream peer shut its sending side: reported with kFdReadable when
    // readability is asked for, so that no read is needed to tell.
    kFdPeerClosed = 0x10,
};

// A descriptor to wait on: what to wait for, and what was found (all
// descriptors' conditions are filled in when a wait returns an object).
struct WaitFd {
    int fd = -1;
    short wanted = kFdReadable;
    short ready = 0;
};

// Waits until one of the events is set or one of the descriptors is ready.
// Returns WAIT_OBJECT_0 + index, counting the events first in the order given
// and then the descriptors (event count + descriptor index); the lowest index
// wins when several are ready. Only the returned event, when auto-reset, is
// consumed. WAIT_TIMEOUT after ms milliseconds (INFINITE: never), WAIT_FAILED
// when the system wait fails.
ZEB_EXPORT uint32_t WaitForAny(std::span<CEvent* const> events, std::span<WaitFd> fds,
                               uint32_t ms);

}  // namespace plat

// An event on an eventfd, so that one poll() can wait on events and file
// descriptors together. A manual-reset event stays set until ResetEvent; an
// auto-reset event is consumed by the one wait that returns it.
class ZEB_EXPORT CEvent {
public:
    // Throws std::system_error when no descriptor is left.
    explicit CEvent(bool initiallySet = false, bool manualReset = false);
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    bool SetEvent();
    bool ResetEvent();

    // WAIT_OBJECT_0 when set (consuming an auto-reset event), WAIT_TIMEOUT or WAIT_FAILED.
    uint32_t Wait(uint32_t ms = INFINITE);

    bool IsManualReset() const { return m_manualReset; }
    // Readable while the event is set, for a caller's own poll() set (which
    // consumes nothing: an auto-reset event is taken only by the waits here).
    int Fd() const { return m_fd; }

private:
    friend uint32_t plat::WaitForAny(std::span<CEvent* const>, std::span<plat::WaitFd>, uint32_t);
    // Takes the signal of an auto-reset event; false when another wait took it first.
    bool Consume();
    // Orders what the setter did before SetEvent before what the waiter does after it.
    void AcquireSetters() const { m_setters.load(std::memory_order_acquire); }

    int m_fd = -1;
    bool m_manualReset = false;
    // SetEvent calls under way: a waiter may destroy the event as soon as it
    // wakes, while the setter is still returning from its write.
    mutable std::atomic<int> m_setters{0};
    // False only when no Set came since the counter was last drained, so that
    // a reset need not read.
    std::atomic<bool> m_maybeSet;
};

namespace plat {

inline uint32_t WaitForAny(std::initializer_list<CEvent*> events, uint32_t ms)
{
    return WaitForAny(std::span<CEvent* const>(events.begin(), events.size()), {}, ms);
}

}  // namespace plat
