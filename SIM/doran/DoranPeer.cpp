/*
 * Parses framed PDUs from received bytes, gathers a request's numbered segments by job and builds
 * the acknowledgements and reply PDUs that go back. TakePdu is the way in: Parse checks one PDU,
 * then Handle decides the answer and calls Reply once per job when the segments are complete.
 * Frame writes the layout that Parse reads, so a change to one needs the same change in the other.
 * Handle works under m_lock, as do the methods that set faults or copy out what was recorded.
 */
#include "SIM/doran/DoranPeer.h"

#include <cstdio>

namespace sim {

namespace {

const char kStx = '\x02';
const char kEtx = '\x03';
const size_t kHeader = 30;
const size_t kMaxData = 32000;
const size_t kWindow = 4;

// Writes the lowest nibble first, so 0x1A2B becomes "B2A1"; Parse puts the nibbles back in the
// same order.
std::string CrcText(uint16_t crc)
{
    char t[5];
    std::snprintf(t, sizeof t, "%X%X%X%X", crc & 0xF, (crc >> 4) & 0xF, (crc >> 8) & 0xF, (crc >> 12) & 0xF);
    return t;
}

// Reads exactly n hex digits and refuses signs and blanks. The caller must have checked that s
// reaches from + n; eight digits are the most that value can hold.
bool Hex(const std::string& s, size_t from, size_t n, uint32_t& value)
{
    value = 0;
    for (size_t i = from; i < from + n; ++i) {
        const char c = s[i];
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        if (v < 0)
            return false;
        value = value * 16 + uint32_t(v);
    }
    return true;
}

}  // namespace

DoranPeer::DoranPeer(DoranPeerConfig config, DoranPeerFaults faults)
    : WindowPeer(config.reliable, kWindow), m_config(config), m_faults(faults)
{
}

void DoranPeer::SetFaults(const DoranPeerFaults& faults)
{
    std::lock_guard guard(m_lock);
    m_faults = faults;
}

std::vector<std::string> DoranPeer::Requests()
{
    std::lock_guard guard(m_lock);
    return m_requests;
}

std::vector<int> DoranPeer::Acks()
{
    std::lock_guard guard(m_lock);
    return m_acks;
}

std::string DoranPeer::ReplyBody(size_t size)
{
    std::string body(size, '\0');
    // 7 * 256 is a multiple of 256, so without the i / 251 term the bytes would repeat every 256
    // and a misplaced block could go unnoticed. With it, index 0 gives 3 and index 256 gives 4.
    for (size_t i = 0; i < size; ++i)
        body[i] = char((i * 7 + i / 251 + 3) & 0xFF);
    return body;
}

std::string DoranPeer::Frame(int type, uint16_t jobId, uint16_t ack, uint16_t number, uint32_t total,
                             const std::string& data) const
{
    char header[kHeader + 1];
    std::snprintf(header, sizeof header, "%02X%04X%04X%04X%08X%08X", type, jobId, ack, number, total,
                  unsigned(data.size()));
    std::string pdu = kStx + std::string(header) + data;
    if (!m_config.reliable)
        pdu += CrcText(WindowCrc(pdu, 1, pdu.size() - 1)) + kEtx;
    return pdu;
}

long DoranPeer::Parse(const std::string& s, Pdu& pdu) const
{
    if (s.size() < 1 + kHeader)
        return 0;
    uint32_t type, jobId, ack, number, total, length;
    if (!Hex(s, 1, 2, type) || !Hex(s, 3, 4, jobId) || !Hex(s, 7, 4, ack) || !Hex(s, 11, 4, number) ||
        !Hex(s, 15, 8, total) || !Hex(s, 23, 8, length) || length > kMaxData)
        return -1;
    // Ten data bytes take 1 + 30 + 10 = 41 bytes on a reliable line and 46 with the four CRC
    // characters and ETX.
    const size_t size = 1 + kHeader + length + (m_config.reliable ? 0 : 5);
    if (s.size() < size)
        return 0;
    if (!m_config.reliable) {
        const size_t at = 1 + kHeader + length;
        uint32_t crc = 0;
        for (size_t i = 0; i < 4; ++i) {
            uint32_t nibble = 0;
            if (!Hex(s, at + i, 1, nibble))
                return -1;
            crc |= nibble << (4 * i);
        }
        if (crc != WindowCrc(s, 1, kHeader + length) || s[size - 1] != kEtx)
            return -1;
    }
    pdu = {int(type), uint16_t(jobId), uint16_t(ack), uint16_t(number), total, s.substr(1 + kHeader, length)};
    return long(size);
}

std::string DoranPeer::Reply(uint16_t jobId, const std::string& head, const DoranPeerFaults& faults)
{
    if (faults.cancelInsteadOfReply)
        return Frame(5, jobId, 0, 0, 0, "");
    const std::string message = head + ReplyBody(m_config.replySize);
    std::vector<std::string> pdus;
    // Numbers start at 1 and every PDU carries the size of the whole message. With 1024-byte
    // segments, a 16-byte head and 2000 reply bytes give PDUs of 1024 and 992 bytes. segmentSize
    // must not be 0, or the loop would not advance.
    for (size_t at = 0, k = 1; at < message.size(); at += m_config.segmentSize, ++k)
        pdus.push_back(Frame(2, jobId, 0, uint16_t(k), uint32_t(message.size()), message.substr(at, m_config.segmentSize)));
    // Swapping comes before doubling, so both faults together give 2, 2, 1, 1. An odd last PDU
    // keeps its place.
    if (faults.reorderReply)
        for (size_t i = 0; i + 1 < pdus.size(); i += 2)
            std::swap(pdus[i], pdus[i + 1]);
    std::vector<std::string> queued;
    for (const std::string& pdu : pdus) {
        queued.push_back(pdu);
        if (faults.duplicateReply)
            queued.push_back(pdu);
    }
    std::string out;
    for (int i = 0; i < faults.alivePdus; ++i)
        out += Frame(6, jobId, 0, 0, 0, "");
    return out + QueueReply(queued);
}

std::string DoranPeer::Handle(const Pdu& pdu)
{
    std::lock_guard guard(m_lock);
    switch (pdu.type) {
    case 1:
        m_acks.push_back(pdu.ackNumber);
        return Acknowledged();
    case 5:
        ++m_cancels;
        return m_faults.ignoreCancel ? std::string() : Frame(5, pdu.jobId, 0, 0, 0, "");
    case 2:
    case 3:
    case 4:
        break;
    default:
        return {};
    }
    m_dataPdus.push_back(pdu.number);
    // A lost PDU is still noted in m_dataPdus, but it leaves before the job and its segments are
    // touched, so a repeat is handled as if it were the first.
    if (m_faults.loseDataPdus > 0) {
        --m_faults.loseDataPdus;
        return {};
    }
    // Only a different job number starts a new request; a second request under the same number
    // would pass for a repeat and get no reply.
    if (pdu.jobId != m_jobId) {
        m_jobId = pdu.jobId;
        m_segments.clear();
        m_answered = false;
    }
    m_segments.emplace(pdu.number, pdu.data);
    std::string message;
    int contiguous = 0;
    // Joins segments from 1 up to the first gap: with 1, 2 and 4 present, contiguous is 2 and the
    // acknowledgement below names 3 as the next one wanted.
    for (auto it = m_segments.find(1); it != m_segments.end() && it->first == contiguous + 1; ++it, ++contiguous)
        message += it->second;
    std::string out;
    if (!m_config.reliable)
        out = Frame(1, pdu.jobId, pdu.number, uint16_t(contiguous + 1), 0, "");
    // m_answered keeps a repeated segment from bringing a second reply; it is still acknowledged
    // above.
    if (!m_answered && contiguous > 0 && message.size() >= pdu.total) {
        m_answered = true;
        m_requests.push_back(message);
        out += Reply(pdu.jobId, message.substr(0, 16), m_faults);
    }
    return out;
}

long DoranPeer::TakePdu(const std::string& pending, std::string& answer)
{
    Pdu pdu;
    const long size = Parse(pending, pdu);
    if (size > 0)
        answer = Handle(pdu);
    return size;
}

}  // namespace sim
