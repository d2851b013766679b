#pragma once

#include "SIM/peer/WindowPeer.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sim {

struct DoranPeerConfig {
    bool reliable = false;      // TCP: no CRC, no ETX, no ACKs
    size_t replySize = 100;     // reply bytes behind the echoed 16-character head
    size_t segmentSize = 1024;  // of the reply PDUs
};

// Misbehaviour on demand.
struct DoranPeerFaults {
    int loseDataPdus = 0;         // take no notice of this many data PDUs, as if lost (no ACK)
    bool reorderReply = false;    // reply PDUs in swapped pairs: 2, 1, 4, 3, ...
    bool duplicateReply = false;  // every reply PDU twice
    int alivePdus = 0;            // alive PDUs before the reply
    bool cancelInsteadOfReply = false;
    bool ignoreCancel = false;    // a cancel from the caller is not answered
};

// A data concentrator on one line: takes a request's segments, acknowledges
// each, and answers the whole request with a reply in numbered PDUs, at most
// four of them unacknowledged (all at once on a reliable line).
class DoranPeer : public WindowPeer {
public:
    explicit DoranPeer(DoranPeerConfig config, DoranPeerFaults faults = {});
    ~DoranPeer() override { Stop(); }

    void Start(int fd) { m_server.Start(fd, Handler()); }
    void Stop() { m_server.Stop(); }
    void SetFaults(const DoranPeerFaults& faults);

    // Whole requests in the order they came.
    std::vector<std::string> Requests();
    // The PDU numbers the caller acknowledged.
    std::vector<int> Acks();
    // The reply's bytes behind the head.
    static std::string ReplyBody(size_t size);

private:
    struct Pdu {
        int type = 0;
        uint16_t jobId = 0, ackNumber = 0, number = 0;
        uint32_t total = 0;
        std::string data;
    };

    long TakePdu(const std::string& pending, std::string& answer) override;
    // One PDU from the front of pending: its size, 0 when not whole, -1 to drop a byte.
    long Parse(const std::string& pending, Pdu& pdu) const;
    std::string Frame(int type, uint16_t jobId, uint16_t ack, uint16_t number, uint32_t total,
                      const std::string& data) const;
    std::string Handle(const Pdu& pdu);
    // Queues the reply's PDUs; gives what goes out at once.
    std::string Reply(uint16_t jobId, const std::string& head, const DoranPeerFaults& faults);

    const DoranPeerConfig m_config;
    // Guarded by m_lock.
    DoranPeerFaults m_faults;
    uint16_t m_jobId = 0;
    std::map<int, std::string> m_segments;
    bool m_answered = false;
    std::vector<std::string> m_requests;
    std::vector<int> m_acks;
    LineServer m_server;
};

}  // namespace sim
