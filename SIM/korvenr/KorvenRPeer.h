#pragma once

#include "SIM/peer/WindowPeer.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sim {

struct KorvenRPeerConfig {
    bool reliable = false;    // TCP: no CRC, no ETX, no ACKs
    size_t replySize = 100;   // bytes of reply data
    std::string replyName;    // a name in the reply's descriptor: the caller stores the reply in a file
    size_t segmentSize = 1000;
};

// Misbehaviour on demand.
struct KorvenRPeerFaults {
    int loseDataPdus = 0;      // take no notice of this many data PDUs, as if lost (no ACK)
    int faultCode = -1;        // answer with a fault PDU of this code instead of the reply
    bool abort = false;        // answer with an abort PDU instead of the reply
    bool reorderReply = false; // reply PDUs in swapped pairs
    int withholdReplyPdu = -1; // never send the reply PDU of this number
};

// What a caller sent.
struct KorvenRRequest {
    std::string descriptor;  // the 24 bytes
    std::string name;        // without its NUL
    std::string data;
};

// A KorvenR recorder on one line: answers in the coding the request came in,
// acknowledges each data PDU, and replies in numbered PDUs, at most three of
// them unacknowledged (all at once on a reliable line).
class KorvenRPeer : public WindowPeer {
public:
    explicit KorvenRPeer(KorvenRPeerConfig config, KorvenRPeerFaults faults = {});
    ~KorvenRPeer() override { Stop(); }

    void Start(int fd) { m_server.Start(fd, Handler()); }
    void Stop() { m_server.Stop(); }
    void SetFaults(const KorvenRPeerFaults& faults);

    std::vector<KorvenRRequest> Requests();
    static std::string ReplyData(size_t size);

private:
    struct Pdu {
        int type = 0, flag = 0;
        uint16_t jobId = 0, number = 0, word8 = 0;
        std::string data;
    };

    long TakePdu(const std::string& pending, std::string& answer) override;
    // Size of the PDU at the front, 0 when not whole, -1 to drop a byte.
    long Parse(const std::string& s, Pdu& pdu, bool& coded) const;
    std::string Frame(const Pdu& pdu, bool withCheck) const;
    std::string Handle(const Pdu& pdu);
    std::string Reply(uint16_t jobId, const std::string& descriptor);

    const KorvenRPeerConfig m_config;
    // Guarded by m_lock.
    KorvenRPeerFaults m_faults;
    bool m_coded = false;  // the last request's coding
    uint16_t m_jobId = 0;
    std::map<int, Pdu> m_segments;
    bool m_answered = false;
    std::vector<KorvenRRequest> m_requests;
    LineServer m_server;
};

}  // namespace sim
