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

// The reply code of a request code of the protocol, 0 for a code outside it.
uint16_t ReplyCodeOf(uint16_t requestCode);

// Whether a request may run while a modal run holds what it read at its
// start: it reads only, or changes only the list of known projects, which no
// dialog holds.
bool ServedDuringModalRun(uint16_t requestCode);

// True while a modal run holds the project and the transfer.
using ModalRunCheck = std::function<bool()>;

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
    // While the check holds, a request that would change the project or the
    // transfer is refused with kProgramBusy before its handler runs. Set
    // once at start-up, like the handlers; empty: nothing is refused.
    void SetModalRunCheck(ModalRunCheck check) { m_modalRun = std::move(check); }

    // Consumes the request block's head; the reply block is emptied first and
    // holds the reply packet on success. A failing handler's result comes
    // back unchanged, with whatever reply data it appended and no head.
    uint32_t DispatchRequest(CGlbMem& request, CGlbMem& reply) const;

private:
    struct Entry {
        uint32_t minDataSize = 0;
        RequestHandler handler;
    };
    std::map<uint16_t, Entry> m_handlers;
    ModalRunCheck m_modalRun;
};

}  // namespace remote
