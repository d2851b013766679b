#pragma once

#include "SIM/peer/LineServer.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

// CRC-16 with the reflected polynomial 0x8408, start 0, no final XOR, over
// n bytes of s from from.
uint16_t WindowCrc(const std::string& s, size_t from, size_t n);

// What the peers of the window protocols share: PDUs are cut out of the line
// at their STX, and the reply's PDUs go out through a window of
// unacknowledged ones (all at once on a reliable line). The protocol's peer
// parses and answers.
class WindowPeer {
public:
    WindowPeer(bool reliable, size_t window) : m_reliable(reliable), m_window(window) {}
    virtual ~WindowPeer() = default;
    WindowPeer(const WindowPeer&) = delete;
    WindowPeer& operator=(const WindowPeer&) = delete;

    LineHandler Handler();
    // Numbers of the data PDUs in the order they came, the lost ones too.
    std::vector<int> DataPdus();
    int Cancels();

protected:
    // The PDU at the front of pending (an STX first): its size, 0 when not
    // whole, -1 to drop a byte; what goes back in answer.
    virtual long TakePdu(const std::string& pending, std::string& answer) = 0;

    // Under m_lock: a new reply replaces what was queued; gives what goes out at once.
    std::string QueueReply(const std::vector<std::string>& pdus);
    // Under m_lock: one reply PDU less in flight; gives what may follow it.
    std::string Acknowledged();

    std::mutex m_lock;  // guards everything below and the protocol peer's records
    std::vector<int> m_dataPdus;
    int m_cancels = 0;

private:
    bool Take(Line& line, std::string& pending, const char* bytes, size_t n);
    std::string Pump();

    const bool m_reliable;
    const size_t m_window;
    std::deque<std::string> m_replyQueue;
    size_t m_inFlight = 0;
};

}  // namespace sim
