/*
 * Routes request packets to registered handlers and turns their output into reply packets.
 * Handlers are stored in deferred form, so one path serves those that answer at once and those
 * that answer later through a callback. The packet's size, its code and the change gate are
 * checked before a handler runs; the callback then puts the reply head in front of the data.
 */
#include "KORPROJECT/remote/RequestDispatcher.h"

#include "KORPROJECT/remote/ChangeGate.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/RequestPacket.h"
#include "WVS/memory/GlbMem.h"

#include <cstdlib>
#include <memory>
#include <optional>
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

namespace {

constexpr uint16_t kStopTransfer = 516;

}  // namespace

bool ServedWhileBusy(uint16_t requestCode)
{
    // 644 and 647 change the known-project list alone.
    static const std::set<uint16_t> kServed = {500, 511, 512, 517, 518, 519, 520, 521, 522,
                                               550, 631, 632, 643, 644, 645, 647};
    return kServed.count(requestCode) != 0;
}

bool RequestDispatcher::Register(uint16_t requestCode, uint32_t minDataSize, RequestHandler handler)
{
    // Tested before wrapping: the lambda below is never empty, so RegisterDeferred could not
    // notice a missing handler.
    if (!handler)
        return false;
    return RegisterDeferred(requestCode, minDataSize,
                    DeferredHandler([handler = std::move(handler)](CGlbMem& request, CGlbMem& reply,
                                                                   RequestDone done) { done(handler(request, reply)); }));
}

bool RequestDispatcher::RegisterDeferred(uint16_t requestCode, uint32_t minDataSize, DeferredHandler handler)
{
    if (ReplyCodeOf(requestCode) == 0 || !handler)
        return false;
    // A second registration for the same code replaces the first.
    m_handlers[requestCode] = Entry{minDataSize, std::move(handler)};
    return true;
}

void RequestDispatcher::DispatchRequest(CGlbMem& request, CGlbMem& reply, RequestDone done) const
{
    reply.SetSize(0);
    const auto head = ReadRequestHead(request);
    // The declared length must match exactly, so trailing bytes are refused too: a length of 4
    // needs a block of 12.
    if (!head || uint64_t(request.GetSize()) != uint64_t(head->length) + kRequestHeadSize)
        return done(kBadRequest);
    request.DeleteHead(kRequestHeadSize);
    const auto found = m_handlers.find(head->code);
    if (found == m_handlers.end() || request.GetSize() < found->second.minDataSize)
        return done(kBadRequest);
    // Stopping a transfer is not in the served set, so it asks the gate too, but through
    // StopRefusal.
    ChangeGate* const gate = m_gate && !ServedWhileBusy(head->code) ? m_gate : nullptr;
    if (gate)
        if (const uint32_t busy = head->code == kStopTransfer ? gate->StopRefusal() : gate->Refusal())
            return done(busy);

    // Held while the handler runs here; a device exchange it leaves running
    // makes its device busy, not the program.
    auto held = std::make_shared<ChangeGate*>(gate);
    // Called from the callback and again after the handler returns; the first call empties the
    // shared pointer, so the gate is released once. Shared ownership keeps that pointer valid for
    // a callback that comes after this function has returned.
    const auto release = [held] {
        if (*held) std::exchange(*held, nullptr)->Release();
    };
    if (gate) gate->Hold();
    const uint16_t replyCode = ReplyCodeOf(head->code);
    found->second.handler(request, reply, [release, replyCode, &reply, done = std::move(done)](uint32_t result) {
        release();
        if (result != 0)
            return done(result);
        // Bytes 2 to 3 and 8 to 11 stay zero. The length is taken before the head goes in: 1157
        // data bytes for request 521 give code 615, length 1157 and a block of 1169.
        unsigned char replyHead[kReplyHeadSize] = {};
        WriteU16(replyHead, replyCode);
        WriteU32(replyHead + 4, reply.GetSize());
        if (!reply.InsertHead(replyHead, sizeof replyHead)) {
            reply.SetSize(0);
            return done(kErrOutOfMemory);
        }
        done(0);
    });
    release();
}

uint32_t RequestDispatcher::RunChange(const std::function<uint32_t()>& change) const
{
    if (!m_gate)
        return change();
    if (const uint32_t busy = m_gate->Refusal())
        return busy;
    m_gate->Hold();
    const uint32_t result = change();
    m_gate->Release();
    return result;
}

uint32_t RequestDispatcher::DispatchRequest(CGlbMem& request, CGlbMem& reply) const
{
    // Stays empty until the callback runs, which tells a missing answer from result 0.
    std::optional<uint32_t> answered;
    DispatchRequest(request, reply, [&answered](uint32_t result) { answered = result; });
    // A handler that had to wait would write into blocks gone by then.
    if (!answered) std::abort();
    return *answered;
}

}  // namespace remote
