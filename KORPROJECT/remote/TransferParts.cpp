/*
 * Collects one caller's request from parts, runs it through the dispatcher and hands the reply
 * back in parts. PutRequestPart appends the leading parts to m_request, ProcessRequest takes the
 * last one and dispatches the whole, and Finish fills m_reply, whose first part goes out with the
 * answer and the rest through GetReplyPart. m_transaction ties the parts together, and a refused
 * part discards what was collected. While m_running is set, calls that bring or fetch parts get
 * Busy() and leave the state alone.
 */
#include "KORPROJECT/remote/TransferParts.h"

#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/RequestBudget.h"
#include "KORPROJECT/remote/RequestDispatcher.h"
#include "KORPROJECT/remote/RequestPacket.h"
#include "WVS/log/Log.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

namespace remote {

ITirOLEDataTransferSrv::ITirOLEDataTransferSrv(const RequestDispatcher& dispatcher, RequestBudget& budget)
    : m_dispatcher(dispatcher), m_budget(budget)
{
    m_budget.Join(*this);
}

ITirOLEDataTransferSrv::~ITirOLEDataTransferSrv()
{
    m_budget.Leave(*this);
}

// part.data is a view into the caller's bytes, so it is valid only as long as they are. Bytes 2
// and 3 of the head are not checked, and anything behind the announced length is ignored.
uint32_t ITirOLEDataTransferSrv::ReadPart(std::span<const uint8_t> bytes, Part& part)
{
    if (bytes.size() < kPartHeadSize)
        return kPartTooShort;
    const uint32_t length = ReadU32(bytes.data() + 4);
    // In 64 bits: a length near 4 GiB must not wrap past the check.
    if (uint64_t(bytes.size()) < uint64_t(kPartHeadSize) + length)
        return kPartTooShort;
    part.transaction = bytes[0];
    part.last = bytes[1] != 0;
    part.data = bytes.subspan(kPartHeadSize, length);
    return 0;
}

void ITirOLEDataTransferSrv::StartTransaction(uint8_t id)
{
    // Ids are 8 bits wide, so kNoTransaction (0xFFFF) matches none of them and the first part
    // after a reset starts empty. A part with another id silently replaces the unfinished request.
    if (m_transaction != id) {
        m_transaction = id;
        m_request.SetSize(0);
    }
}

uint32_t ITirOLEDataTransferSrv::Collect(std::span<const uint8_t> data)
{
    if (uint64_t(m_request.GetSize()) + data.size() > kMaxRequestSize)
        return TooLarge();
    if (!m_budget.MakeRoom(*this, data.size())) {
        zebutil::LogMsgLn("Request of %u bytes refused: the largest of all callers' unfinished requests",
                          unsigned(m_request.GetSize() + data.size()));
        return kErrWrongState;
    }
    return m_request.AddTail(data.data(), uint32_t(data.size())) ? 0 : kErrOutOfMemory;
}

void ITirOLEDataTransferSrv::DropCollected()
{
    zebutil::LogMsgLn("Request of %u bytes dropped: the unfinished requests of all callers are at their bound",
                      unsigned(m_request.GetSize()));
    // The id must be saved before it is reset, or WasDropped could not recognise the next part.
    m_droppedTransaction = m_transaction;
    m_transaction = kNoTransaction;
    m_request.SetSize(0);
}

bool ITirOLEDataTransferSrv::WasDropped(uint8_t transaction)
{
    const bool dropped = m_droppedTransaction == transaction;
    // The mark goes with the first readable part of whatever transaction: after a drop of 4, a
    // part of 5 clears it, and a later part of 4 starts a new collection.
    m_droppedTransaction = kNoTransaction;
    return dropped;
}

uint32_t ITirOLEDataTransferSrv::TooLarge()
{
    zebutil::LogMsgLn("Request of more than %u bytes refused", unsigned(kMaxRequestSize));
    return kErrWrongState;
}

uint32_t ITirOLEDataTransferSrv::Refuse()
{
    return Fail(TooLarge());
}

uint32_t ITirOLEDataTransferSrv::Fail(uint32_t code)
{
    m_request.SetSize(0);
    m_reply.SetSize(0);
    m_transaction = kNoTransaction;
    return code;
}

void ITirOLEDataTransferSrv::ProcessRequest(std::span<const uint8_t> bytes, Answer answer)
{
    // Busy() is answered directly and not through Fail, which would reset the m_transaction that
    // the running request's reply still needs.
    if (m_running)
        return answer(Busy(), {});
    m_reply.SetSize(0);
    Part part;
    if (const uint32_t bad = ReadPart(bytes, part))
        return answer(Fail(bad), {});
    if (WasDropped(part.transaction))
        return answer(Fail(kErrWrongState), {});
    StartTransaction(part.transaction);
    if (!part.last) {
        zebutil::LogMsgLn("Korven Q Project - internal Error 1 in ITirOLEDataTransferSrv::ProcessRequest");
        return answer(Fail(kPartOutOfOrder), {});
    }
    if (const uint32_t refused = Collect(part.data))
        return answer(Fail(refused), {});
    // The request and its reply stay with the dispatch, which may end later;
    // the budget may drop what this object collects meanwhile.
    struct Blocks {
        CGlbMem request, reply;
    };
    auto blocks = std::make_shared<Blocks>();
    if (!blocks->request.AddTail(&m_request)) return answer(Fail(kErrOutOfMemory), {});
    m_request.SetSize(0);
    // Set before the dispatch because the callback may run inside that call; set afterwards, the
    // flag would stay true and block the caller for good.
    m_running = true;
    m_dispatcher.DispatchRequest(blocks->request, blocks->reply,
                                 [this, blocks, answer = std::move(answer)](uint32_t result) {
                                     // Cleared before Finish so that the answer callback can
                                     // already make the next call.
                                     m_running = false;
                                     Finish(result, blocks->reply, answer);
                                 });
}

void ITirOLEDataTransferSrv::Finish(uint32_t result, const CGlbMem& reply, const Answer& answer)
{
    if (result != 0)
        return answer(Fail(result), {});
    if (!m_reply.AddTail(&reply))
        return answer(Fail(kErrOutOfMemory), {});
    std::vector<uint8_t> replyPart;
    // A successful request with an empty reply still gets a part: the bare 8-byte head, flagged as
    // last.
    MakeReplyPart(replyPart);
    answer(0, std::move(replyPart));
}

uint32_t ITirOLEDataTransferSrv::ProcessRequest(std::span<const uint8_t> bytes, std::vector<uint8_t>& replyPart)
{
    std::optional<uint32_t> answered;
    ProcessRequest(bytes, [&](uint32_t result, std::vector<uint8_t> part) {
        answered = result;
        replyPart = std::move(part);
    });
    // A request that had to wait would answer into a call gone by then.
    if (!answered) std::abort();
    return *answered;
}

uint32_t ITirOLEDataTransferSrv::Busy()
{
    zebutil::LogMsgLn("Korven Q Project - internal Error 1: a call while the caller's request runs");
    return kPartOutOfOrder;
}

uint32_t ITirOLEDataTransferSrv::PutRequestPart(std::span<const uint8_t> bytes)
{
    if (m_running)
        return Busy();
    m_reply.SetSize(0);
    Part part;
    uint32_t result = ReadPart(bytes, part);
    if (result == 0 && WasDropped(part.transaction))
        result = kErrWrongState;
    if (result == 0) {
        StartTransaction(part.transaction);
        if (part.last) {
            zebutil::LogMsgLn("Korven Q Project - internal Error 1 in ITirOLEDataTransferSrv::PutRequestPart");
            result = kPartOutOfOrder;
        } else {
            result = Collect(part.data);
        }
    }
    if (result != 0) {
        m_request.SetSize(0);
        m_transaction = kNoTransaction;
    }
    return result;
}

uint32_t ITirOLEDataTransferSrv::GetReplyPart(std::vector<uint8_t>& replyPart)
{
    replyPart.clear();
    if (m_running)
        return Busy();
    // Asking for a reply abandons a request still being collected, even if no reply is waiting.
    m_request.SetSize(0);
    if (m_reply.GetSize() == 0) {
        zebutil::LogMsgLn("Korven Q Project - internal Error 1 in ITirOLEDataTransferSrv::GetReplyPart");
        return Fail(kPartOutOfOrder);
    }
    MakeReplyPart(replyPart);
    return 0;
}

// Cuts the next part off the front of m_reply: 100000 bytes go out as 40000, 40000 and 20000, and
// only the third has the last flag. Exactly 40000 bytes make a single, last part.
void ITirOLEDataTransferSrv::MakeReplyPart(std::vector<uint8_t>& replyPart)
{
    const uint32_t n = std::min(m_reply.GetSize(), kMaxPartData);
    replyPart.assign(kPartHeadSize + n, 0);
    replyPart[0] = uint8_t(m_transaction);
    // Has to be worked out before DeleteHead shortens m_reply.
    replyPart[1] = m_reply.GetSize() <= kMaxPartData ? 1 : 0;
    WriteU32(replyPart.data() + 4, n);
    std::copy_n(m_reply.GetPtr(), n, replyPart.begin() + kPartHeadSize);
    m_reply.DeleteHead(n);
}

}  // namespace remote
