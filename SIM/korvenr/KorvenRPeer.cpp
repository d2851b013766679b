/*
 * Plays the recorder's side of the KorvenR protocol. TakePdu gets the pending bytes, lets Parse
 * cut one PDU off the front, notes its coding and passes it to Handle. Handle collects the data
 * segments of a job, acknowledges them on an unreliable line and, once they are complete, records
 * the request and has Reply build the numbered answer. Frame builds the outgoing PDUs, in the
 * coding noted last. The job state and the faults are shared with the test's thread under m_lock.
 */
#include "SIM/korvenr/KorvenRPeer.h"

#include <memory>

namespace sim {

namespace {

const char kStx = '\x02';
const char kEtx = '\x03';
const size_t kHead = 12;
const size_t kDescriptor = 36;
const size_t kWindow = 3;

// Three bytes to four printable characters: the top bits first, then the low six bits of each.
std::string Encode(const std::string& in)
{
    // The byte 0xC1 becomes "pA": its top bits 11 go into the first character, 0x40 | 0x30 = 0x70,
    // and its low six bits into the second, 0x41. A short last group gives one character more than
    // it has bytes.
    std::string out;
    for (size_t at = 0; at < in.size(); at += 3) {
        const size_t n = std::min<size_t>(3, in.size() - at);
        unsigned char top = 0x40;
        std::string low;
        for (size_t i = 0; i < n; ++i) {
            const unsigned char b = static_cast<unsigned char>(in[at + i]);
            top |= (b >> 6) << (4 - 2 * i);
            low += char(0x40 | (b & 0x3F));
        }
        out += char(top) + low;
    }
    return out;
}

std::string Decode(const std::string& in)
{
    std::string out;
    // A group needs its top character and at least one more, so a single character left at the end
    // is ignored.
    for (size_t at = 0; at + 1 < in.size(); at += 4) {
        const size_t n = std::min<size_t>(3, in.size() - at - 1);
        const unsigned char top = static_cast<unsigned char>(in[at]);
        for (size_t i = 0; i < n; ++i)
            out += char(((top >> (4 - 2 * i)) & 3) << 6 | (static_cast<unsigned char>(in[at + 1 + i]) & 0x3F));
    }
    return out;
}

// Length of Encode's output, 4n/3 rounded up: 1 byte takes 2 characters, 2 take 3, 3 take 4 and 4
// take 6.
size_t CodedSize(size_t n) { return (4 * n + 2) / 3; }

uint16_t Word(const std::string& s, size_t at)
{
    return uint16_t(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}

std::string Le16(unsigned v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

}  // namespace

// The base is initialised first, so config.reliable is read before config is moved into m_config.
KorvenRPeer::KorvenRPeer(KorvenRPeerConfig config, KorvenRPeerFaults faults)
    : WindowPeer(config.reliable, kWindow), m_config(std::move(config)), m_faults(faults)
{
}

void KorvenRPeer::SetFaults(const KorvenRPeerFaults& faults)
{
    std::lock_guard guard(m_lock);
    m_faults = faults;
}

std::vector<KorvenRRequest> KorvenRPeer::Requests()
{
    std::lock_guard guard(m_lock);
    return m_requests;
}

// The pattern is fixed, so a test can compute the expected reply itself. The i / 256 term shifts
// each block of 256 bytes: byte 0 is 1, byte 256 is 2, so swapped or missing blocks show.
std::string KorvenRPeer::ReplyData(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = char((i * 13 + i / 256 + 1) & 0xFF);
    return data;
}

std::string KorvenRPeer::Frame(const Pdu& pdu, bool withCheck) const
{
    // Head and data are encoded separately, so a coded head always has 16 characters and Parse can
    // read it before the data is there. The length field counts the data before encoding.
    const std::string head = Le16(0) + char(pdu.type) + char(pdu.flag) + Le16(pdu.jobId) + Le16(pdu.number) +
                             Le16(pdu.word8) + Le16(unsigned(pdu.data.size()));
    std::string body = m_coded ? Encode(head) + Encode(pdu.data) : head + pdu.data;
    std::string out = std::string{kStx, char(m_coded ? 0x7F : 0x00)} + body;
    if (withCheck) {
        // The check covers the body as sent, after encoding and without the two leading bytes.
        const uint16_t crc = WindowCrc(body, 0, body.size());
        out += (m_coded ? Encode(Le16(crc)) : Le16(crc)) + kEtx;
    }
    return out;
}

long KorvenRPeer::Parse(const std::string& s, Pdu& pdu, bool& coded) const
{
    if (s.size() < 2)
        return 0;
    unsigned bits = 0;
    // Each round clears the lowest set bit. Taking the majority of the eight bits still recognises
    // the coding when a few are damaged: 0x7F has 7 set, 0x00 none.
    for (unsigned char m = static_cast<unsigned char>(s[1]); m; m &= m - 1)
        ++bits;
    coded = bits >= 4;
    const size_t headSize = coded ? 16 : kHead;
    if (s.size() < 2 + headSize)
        return 0;
    const std::string head = coded ? Decode(s.substr(2, headSize)) : s.substr(2, kHead);
    pdu.type = head[2] & 0x0F;
    pdu.flag = static_cast<unsigned char>(head[3]);
    pdu.jobId = Word(head, 4);
    pdu.number = Word(head, 6);
    pdu.word8 = Word(head, 8);
    const size_t length = Word(head, 10);
    // Checked before the length is used, so that a damaged head does not make the peer wait for
    // data that never comes.
    if (pdu.type < 1 || pdu.type > 4)
        return -1;
    const size_t dataSize = coded ? CodedSize(length) : length;
    // ACKs always come with their check.
    const bool withCheck = !m_config.reliable || pdu.type == 1;
    const size_t checkSize = withCheck ? (coded ? 3 : 2) : 0;
    const size_t size = 2 + headSize + dataSize + checkSize;
    if (s.size() < size)
        return 0;
    if (withCheck) {
        const std::string check = s.substr(2 + headSize + dataSize, checkSize);
        if (Word(coded ? Decode(check) : check, 0) != WindowCrc(s, 2, headSize + dataSize))
            return -1;
    }
    const std::string data = s.substr(2 + headSize, dataSize);
    pdu.data = coded ? Decode(data) : data;
    // The PDU counts as whole without its ETX; one that has already arrived is taken along.
    return long(size + (s.size() > size && s[size] == kEtx ? 1 : 0));
}

// Runs with m_lock held by Handle. An abort takes precedence over a fault code, and both replace
// the whole reply.
std::string KorvenRPeer::Reply(uint16_t jobId, const std::string& descriptor)
{
    if (m_faults.abort)
        return Frame({4, 0, jobId, 0, 0, ""}, !m_config.reliable);
    if (m_faults.faultCode >= 0)
        return Frame({3, 0, jobId, 0, uint16_t(m_faults.faultCode), ""}, !m_config.reliable);
    const std::string data = ReplyData(m_config.replySize);
    const size_t s = m_config.segmentSize;
    // Rounds up: 2500 bytes in segments of 1000 make 3 PDUs. An empty reply still needs one PDU to
    // carry the descriptor.
    const size_t count = data.empty() ? 1 : (data.size() + s - 1) / s;
    const std::string name = m_config.replyName.empty() ? "" : m_config.replyName + '\0';
    std::vector<std::string> pdus;
    for (size_t k = 0; k < count; ++k) {
        std::string part = data.substr(std::min(k * s, data.size()), s);
        if (k == 0)
            part = Le32(unsigned(data.size())) + Le32(0) + Le16(unsigned(name.size())) + Le16(unsigned(part.size())) +
                   descriptor + name + part;
        // The withheld PDU keeps its number, so the caller sees a gap.
        if (int(k) != m_faults.withholdReplyPdu)
            pdus.push_back(Frame({2, k + 1 == count ? 1 : 0, jobId, uint16_t(k), 0, part}, !m_config.reliable));
    }
    if (m_faults.reorderReply)
        for (size_t i = 0; i + 1 < pdus.size(); i += 2)
            std::swap(pdus[i], pdus[i + 1]);
    return QueueReply(pdus);
}

std::string KorvenRPeer::Handle(const Pdu& pdu)
{
    std::lock_guard guard(m_lock);
    if (pdu.type == 1)
        return Acknowledged();
    if (pdu.type == 3) {
        ++m_cancels;
        return Frame({3, 1, pdu.jobId, 0, 0, ""}, !m_config.reliable);
    }
    if (pdu.type != 2)
        return {};
    // Noted before the loss is simulated, so lost PDUs are on record too.
    m_dataPdus.push_back(pdu.number);
    if (m_faults.loseDataPdus > 0) {
        --m_faults.loseDataPdus;
        return {};
    }
    // A new job id drops the segments of the job before, finished or not.
    if (pdu.jobId != m_jobId) {
        m_jobId = pdu.jobId;
        m_segments.clear();
        m_answered = false;
    }
    // emplace keeps the first copy, so a repeated segment is acknowledged again but changes
    // nothing.
    m_segments.emplace(pdu.number, pdu);
    int next = 0;
    bool last = false;
    // Counts the unbroken run from segment 0. With 0, 1 and 3 received, next is 2, and a last flag
    // on 3 does not count until 2 is there.
    for (auto it = m_segments.find(0); it != m_segments.end() && it->first == next; ++it, ++next)
        last = it->second.flag != 0;
    std::string out;
    if (!m_config.reliable)
        out = Frame({1, 0, pdu.jobId, pdu.number, uint16_t(next), ""}, true);
    // A repeat after the answer gets its ACK only, not a second reply.
    if (!last || m_answered)
        return out;
    m_answered = true;
    // Segment 0: the 36-byte descriptor, the name, then data like every other segment.
    const std::string& first = m_segments[0].data;
    if (first.size() < kDescriptor)
        return out;
    const size_t nameLength = Word(first, 8);
    KorvenRRequest request;
    request.descriptor = first.substr(12, 24);
    // The length includes the NUL: with 5, the name is the 4 bytes at 36 and the data starts at
    // 41.
    request.name = nameLength ? first.substr(kDescriptor, nameLength - 1) : "";
    request.data = first.substr(kDescriptor + nameLength);
    for (auto it = std::next(m_segments.begin()); it != m_segments.end() && it->first < next; ++it)
        request.data += it->second.data;
    m_requests.push_back(request);
    return out + Reply(pdu.jobId, request.descriptor);
}

long KorvenRPeer::TakePdu(const std::string& pending, std::string& answer)
{
    Pdu pdu;
    bool coded = false;
    const long size = Parse(pending, pdu, coded);
    if (size <= 0)
        return size;
    {
        std::lock_guard guard(m_lock);
        // Set before Handle, since Frame reads it for every answer. The lock ends with this block
        // because Handle takes it again.
        m_coded = coded;
    }
    answer = Handle(pdu);
    return size;
}

}  // namespace sim
