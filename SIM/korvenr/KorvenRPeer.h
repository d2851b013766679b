#pragma once

#include "SIM/peer/LineServer.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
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
class KorvenRPeer {
public:
    explicit KorvenRPeer(KorvenRPeerConfig config, KorvenRPeerFaults faults = {});
    ~KorvenRPeer() { Stop(); }
    KorvenRPeer(const KorvenRPeer&) = delete;
    KorvenRPeer& operator=(const KorvenRPeer&) = delete;

    void Start(int fd) { m_server.Start(fd, Handler()); }
    void Stop() { m_server.Stop(); }
    LineHandler Handler();
    void SetFaults(const KorvenRPeerFaults& faults);

    std::vector<KorvenRRequest> Requests();
    std::vector<int> DataPdus();  // numbers in the order they came, the lost ones too
    int Cancels();
    static std::string ReplyData(size_t size);

private:
    struct Pdu {
        int type = 0, flag = 0;
        uint16_t jobId = 0, number = 0, word8 = 0;
        std::string data;
    };

    bool Take(Line& line, std::string& pending, const char* bytes, size_t n);
    // Size of the PDU at the front, 0 when not whole, -1 to drop a byte.
    long Parse(const std::string& s, Pdu& pdu, bool& coded) const;
    std::string Frame(const Pdu& pdu, bool withCheck) const;
    std::string Handle(const Pdu& pdu);
    std::string Reply(uint16_t jobId, const std::string& descriptor);
    std::string Pump();

    const KorvenRPeerConfig m_config;
    std::mutex m_lock;  // guards everything below
    KorvenRPeerFaults m_faults;
    bool m_coded = false;  // the last request's coding
    uint16_t m_jobId = 0;
    std::map<int, Pdu> m_segments;
    bool m_answered = false;
    std::deque<std::string> m_replyQueue;
    size_t m_inFlight = 0;
    std::vector<KorvenRRequest> m_requests;
    std::vector<int> m_dataPdus;
    int m_cancels = 0;
    LineServer m_server;
};

}  // namespace sim
