#pragma once

#include "WVS/memory/GlbMem.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace remote {

class RequestBudget;
class RequestDispatcher;

// One automation client's transfer of request and reply packets in parts:
// {u8 transaction id, u8 last-part flag, u16 0, u32 n, n bytes of packet}.
// A packet travels in parts of at most 40000 bytes of data.
class ITirOLEDataTransferSrv {
public:
    static constexpr uint32_t kPartHeadSize = 8;
    static constexpr uint32_t kMaxPartData = 40000;
    static constexpr uint16_t kNoTransaction = 0xFFFF;
    // The largest request collected from parts: above the largest request a
    // handler takes (a device command's text), far below what would strain
    // the program. A larger one is refused with 3 and dropped; so is one for
    // which the budget of all callers' requests has no room.
    static constexpr uint32_t kMaxRequestSize = 4u * 1024 * 1024;

    ITirOLEDataTransferSrv(const RequestDispatcher& dispatcher, RequestBudget& budget);
    ~ITirOLEDataTransferSrv();
    ITirOLEDataTransferSrv(const ITirOLEDataTransferSrv&) = delete;
    ITirOLEDataTransferSrv& operator=(const ITirOLEDataTransferSrv&) = delete;

    // The last part of a request: runs it and gives its result and the first
    // reply part to `answer`, at once or once the request's device exchange
    // has ended. The object must stay until then (Running).
    using Answer = std::function<void(uint32_t result, std::vector<uint8_t> replyPart)>;
    void ProcessRequest(std::span<const uint8_t> part, Answer answer);
    // The same where the dispatcher answers at once.
    uint32_t ProcessRequest(std::span<const uint8_t> part, std::vector<uint8_t>& replyPart);
    // Whether a request of this caller runs: its other calls are refused
    // with 0x50001 meanwhile, and nothing of its state changes.
    bool Running() const { return m_running; }
    // A part of a request that is not the last.
    uint32_t PutRequestPart(std::span<const uint8_t> part);
    // The next part of the reply.
    uint32_t GetReplyPart(std::vector<uint8_t>& replyPart);

    // True while request parts are collected or reply parts wait to be fetched.
    bool InTransfer() const { return m_request.GetSize() != 0 || m_reply.GetSize() != 0; }

    // Whether a part of that many bytes may belong to a request at all: a
    // larger one is refused before its bytes are handed on.
    static bool MayFit(size_t partBytes) { return partBytes <= kPartHeadSize + kMaxRequestSize; }
    // Refuses the request under way with 3, as a refused part does: what was
    // collected is dropped.
    uint32_t Refuse();

    // The bytes of the request collected so far.
    uint32_t CollectedBytes() const { return m_request.GetSize(); }
    // Frees the collected request to make room for others'; its next part is refused with 3.
    void DropCollected();

private:
    struct Part {
        uint8_t transaction = 0;
        bool last = false;
        std::span<const uint8_t> data;
    };
    static uint32_t ReadPart(std::span<const uint8_t> bytes, Part& part);
    void StartTransaction(uint8_t id);
    // Logs the refusal of a request past the largest; its result code.
    static uint32_t TooLarge();
    // Logs the refusal of a call while the caller's request runs; its result code.
    static uint32_t Busy();
    // Appends a part's data to the collected request; 0 or the refusal.
    uint32_t Collect(std::span<const uint8_t> data);
    // Whether the collection of that transaction was dropped (once).
    bool WasDropped(uint8_t transaction);
    void MakeReplyPart(std::vector<uint8_t>& replyPart);
    uint32_t Fail(uint32_t code);
    // A request's end: its reply to collect, or its failure.
    void Finish(uint32_t result, const CGlbMem& reply, const Answer& answer);

    const RequestDispatcher& m_dispatcher;
    RequestBudget& m_budget;
    uint16_t m_transaction = kNoTransaction;
    uint16_t m_droppedTransaction = kNoTransaction;
    CGlbMem m_request;
    CGlbMem m_reply;
    bool m_running = false;
};

}  // namespace remote
