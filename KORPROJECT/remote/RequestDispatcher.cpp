#include "KORPROJECT/remote/RequestDispatcher.h"

#include "KORPROJECT/remote/ChangeGate.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/RequestPacket.h"
#include "WVS/memory/GlbMem.h"

#include <set>
#include <utility>

namespace remote {

uint16_t ReplyCodeOf(uint16_t requestCode)
{
    static const std::map<uint16_t, uint16_t> kReplyCodes = {
        {500, 600}, {511, 610}, {512, 611}, {513, 100}, {514, 100}, {515, 100}, {516, 100},
        {517, 612}, {518, 613}, {519, 100}, {520, 614}, {521, 615}, {522, 616}, {523, 100},
        {550, 650}, {551, 651}, {631, 617}, {632, 100}, {641, 621}, {642, 100}, {643, 618},
        {644, 619}, {645, 620}, {646, 100}, {647, 100},
    };
    const auto found = kReplyCodes.find(requestCode);
    return found == kReplyCodes.end() ? 0 : found->second;
}

bool ServedWhileBusy(uint16_t requestCode)
{
    // 644 and 647 change the known-project list alone.
    static const std::set<uint16_t> kServed = {500, 511, 512, 517, 518, 519, 520, 521, 522,
                                               550, 631, 632, 643, 644, 645, 647};
    return kServed.count(requestCode) != 0;
}

namespace {

uint32_t HeldRun(ChangeGate& gate, const RequestHandler& handler, CGlbMem& request, CGlbMem& reply)
{
    struct Held {
        ChangeGate& gate;
        explicit Held(ChangeGate& g) : gate(g) { gate.Hold(); }
        ~Held() { gate.Release(); }
    } held(gate);
    return handler(request, reply);
}

}  // namespace

bool RequestDispatcher::Register(uint16_t requestCode, uint32_t minDataSize, RequestHandler handler)
{
    if (ReplyCodeOf(requestCode) == 0 || !handler)
        return false;
    m_handlers[requestCode] = Entry{minDataSize, std::move(handler)};
    return true;
}

uint32_t RequestDispatcher::DispatchRequest(CGlbMem& request, CGlbMem& reply) const
{
    reply.SetSize(0);
    const auto head = ReadRequestHead(request);
    if (!head || uint64_t(request.GetSize()) != uint64_t(head->length) + kRequestHeadSize)
        return kBadRequest;
    request.DeleteHead(kRequestHeadSize);
    const auto found = m_handlers.find(head->code);
    if (found == m_handlers.end() || request.GetSize() < found->second.minDataSize)
        return kBadRequest;
    const bool changes = m_gate && !ServedWhileBusy(head->code);
    if (changes && !m_gate->MayChange())
        return kProgramBusy;

    const uint32_t result = changes ? HeldRun(*m_gate, found->second.handler, request, reply)
                                    : found->second.handler(request, reply);
    if (result != 0)
        return result;
    unsigned char replyHead[kReplyHeadSize] = {};
    WriteU16(replyHead, ReplyCodeOf(head->code));
    WriteU32(replyHead + 4, reply.GetSize());
    if (!reply.InsertHead(replyHead, sizeof replyHead)) {
        reply.SetSize(0);
        return kErrOutOfMemory;
    }
    return 0;
}

}  // namespace remote
