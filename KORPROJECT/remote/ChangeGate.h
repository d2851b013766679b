#pragma once

#include <cstdint>

namespace remote {

// Decides whether a request that changes the project or the transfer may run
// now. A change that runs holds the gate, so that nothing else changes the
// project under it.
class ChangeGate {
public:
    virtual ~ChangeGate() = default;
    // 0 when a change may run now, else the busy result that says why not.
    virtual uint32_t Refusal() const = 0;
    // As Refusal, for the transfer's stop: it frees nothing that a window
    // showing measured values uses, so it may also run while the program
    // waits in nothing but such a window.
    virtual uint32_t StopRefusal() const { return Refusal(); }
    virtual void Hold() = 0;
    virtual void Release() = 0;
};

}  // namespace remote
