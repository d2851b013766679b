/*
 * Cuts PDUs out of a received byte stream and meters the reply's PDUs through a send window. Take
 * collects bytes and offers them from each STX to the derived peer's TakePdu, whose answer it
 * writes back. That answer can come from QueueReply or Acknowledged, which both release queued
 * PDUs through Pump.
 */
#include "SIM/peer/WindowPeer.h"

#include <memory>

namespace sim {

namespace {
const char kStx = '\x02';
}  // namespace

uint16_t WindowCrc(const std::string& s, size_t from, size_t n)
{
    uint16_t crc = 0;
    for (size_t i = from; i < from + n; ++i) {
        crc ^= static_cast<unsigned char>(s[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0x8408) : uint16_t(crc >> 1);
    }
    return crc;
}

LineHandler WindowPeer::Handler()
{
    return [this, pending = std::make_shared<std::string>()](Line& line, const char* bytes, size_t n) {
        return Take(line, *pending, bytes, n);
    };
}

std::vector<int> WindowPeer::DataPdus()
{
    std::lock_guard guard(m_lock);
    return m_dataPdus;
}

int WindowPeer::Cancels()
{
    std::lock_guard guard(m_lock);
    return m_cancels;
}

std::string WindowPeer::QueueReply(const std::vector<std::string>& pdus)
{
    m_replyQueue.assign(pdus.begin(), pdus.end());
    m_inFlight = 0;
    return Pump();
}

std::string WindowPeer::Acknowledged()
{
    // An acknowledgement with nothing in flight must not wrap the unsigned count.
    if (m_inFlight > 0)
        --m_inFlight;
    return Pump();
}

std::string WindowPeer::Pump()
{
    std::string out;
    // With a window of 2 and three PDUs queued, two go out at once and the third after one
    // acknowledgement.
    while (!m_replyQueue.empty() && (m_reliable || m_inFlight < m_window)) {
        out += m_replyQueue.front();
        m_replyQueue.pop_front();
        ++m_inFlight;
    }
    return out;
}

bool WindowPeer::Take(Line& line, std::string& pending, const char* bytes, size_t n)
{
    pending.append(bytes, n);
    for (;;) {
        const size_t stx = pending.find(kStx);
        if (stx == std::string::npos) {
            pending.clear();
            return true;
        }
        pending.erase(0, stx);
        std::string answer;
        // m_lock is not held here, so TakePdu must take it itself before it touches the queue.
        const long size = TakePdu(pending, answer);
        if (size == 0)
            return true;
        if (size < 0) {
            // Dropping just the STX lets the search find another one inside the rejected bytes.
            pending.erase(0, 1);
            continue;
        }
        pending.erase(0, size_t(size));
        if (!answer.empty() && !line.Write(answer))
            return false;
    }
}

}  // namespace sim
