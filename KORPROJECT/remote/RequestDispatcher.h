#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

class CGlbMem;

namespace remote {

// A request handler reads the request data (without head) and appends its
// reply data to the empty reply block; 0 or a result code.
using RequestHandler = std::function<uint32_t(CGlbMem& request, CGlbMem& reply)>;
// Takes a request's result once: at once, or once a device exchange has
// ended, on the thread that dispatched the request.
using RequestDone = std::function<void(uint32_t result)>;
// A handler whose answer may come later: it reads the request data at once
// and appends to the reply block before it calls `done`.
using DeferredHandler = std::function<void(CGlbMem& request, CGlbMem& reply, RequestDone done)>;

// The reply code of a request code of the protocol, 0 for a code outside it.
uint16_t ReplyCodeOf(uint16_t requestCode);

// Whether a request may run while the program is busy: it reads only, or
// changes only the list of known projects, which no operation holds.
bool ServedWhileBusy(uint16_t requestCode);

class ChangeGate;

// Checks a request's head, runs the handler registered for its code and puts
// the reply head in front of the reply data. One dispatcher serves every
// transport; handlers are registered once at start-up, before requests come.
class RequestDispatcher {
public:
    // A handler for a request code of the protocol. Request data shorter than
    // minDataSize are refused with 0x70002 before the handler runs, so no
    // handler reads fixed fields past short data. False for a code outside
    // the protocol.
    bool Register(uint16_t requestCode, uint32_t minDataSize, RequestHandler handler);
    bool RegisterDeferred(uint16_t requestCode, uint32_t minDataSize, DeferredHandler handler);
    // A request that would change the project or the transfer runs only when
    // the gate lets it, and holds the gate while its handler runs; otherwise
    // it is refused with the gate's busy result before its handler runs. Set
    // once at start-up, like the handlers; none: nothing is refused.
    void SetChangeGate(ChangeGate* gate) { m_gate = gate; }

    // Consumes the request block's head; the reply block is emptied first and
    // holds the reply packet on success. A failing handler's result comes
    // back unchanged, with whatever reply data it appended and no head.
    // Both blocks must live until `done` has been called. A change holds the
    // gate until its handler has returned: one whose answer waits for a device
    // exchange leaves its device busy, not the program.
    void DispatchRequest(CGlbMem& request, CGlbMem& reply, RequestDone done) const;
    // The same where every handler answers at once (device exchanges run
    // here): the result.
    uint32_t DispatchRequest(CGlbMem& request, CGlbMem& reply) const;
    // A change that a handler makes at the end of its device exchanges, when
    // the gate it held has long been given back: it runs as a request's own
    // change does, only when the gate lets it and holding it meanwhile;
    // otherwise the gate's busy result.
    uint32_t RunChange(const std::function<uint32_t()>& change) const;

private:
    struct Entry {
        uint32_t minDataSize = 0;
        DeferredHandler handler;
    };
    std::map<uint16_t, Entry> m_handlers;
    ChangeGate* m_gate = nullptr;
};

}  // namespace remote
