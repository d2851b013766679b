/*
 * Plays the answering side of an FT 1.2 link: it cuts request frames out of a byte stream and
 * writes an answer to each. The handler collects bytes in a buffer of its own, Take finds whole
 * frames there with ParseRequest, logs them and picks the next scripted answer, and AnswerTo
 * builds the bytes to send. Script and request log belong to the peer, are shared by its handlers
 * and are guarded by one lock, while the buffers are not shared between separate Handler calls.
 */
#include "SIM/vdew/VdewPeer.h"

#include <memory>

namespace sim {

namespace {

const char kSingleChar = '\xE5';
const unsigned char kFixed = 0x10;
const unsigned char kVariable = 0x68;
const unsigned char kEnd = 0x16;
const uint8_t kPrm = 0x40;
const uint8_t kDfc = 0x10;

uint8_t SumOf(const std::string& s, size_t from, size_t n)
{
    unsigned sum = 0;
    for (size_t i = from; i < from + n; ++i)
        sum += static_cast<unsigned char>(s[i]);
    return uint8_t(sum % 256);
}

// One request frame at the front of s: its size when whole (0: needs more;
// npos: not a frame here, drop a byte).
size_t ParseRequest(const std::string& s, VdewRequest& request)
{
    // s must not be empty and must start with 0x10 or 0x68, which Take ensures; whatever isn't
    // 0x10 is treated as a variable frame.
    const auto at = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    if (at(0) == kFixed) {
        if (s.size() < 5)
            return 0;
        if (at(4) != kEnd || at(3) != SumOf(s, 1, 2))
            return std::string::npos;
        request = {at(1), at(2), {}};
        return 5;
    }
    if (s.size() < 4)
        return 0;
    const size_t l = at(1);
    // l counts control, address and user data, so below 2 the l - 2 further down would wrap
    // around.
    if (at(2) != l || at(3) != kVariable || l < 2)
        return std::string::npos;
    // Four header bytes, l counted bytes, checksum and end byte: l = 2 makes a frame of 8 bytes
    // without user data.
    if (s.size() < l + 6)
        return 0;
    if (at(l + 5) != kEnd || at(l + 4) != SumOf(s, 4, l))
        return std::string::npos;
    request = {at(4), at(5), s.substr(6, l - 2)};
    return l + 6;
}

}  // namespace

std::string VdewPeer::FixedFrame(uint8_t control, uint8_t address)
{
    // Control 0x0B and address 1 give 10 0B 01 0C 16, the checksum being 0x0B + 1.
    std::string f{char(kFixed), char(control), char(address)};
    f += char(SumOf(f, 1, 2));
    return f + char(kEnd);
}

std::string VdewPeer::VariableFrame(uint8_t control, uint8_t address, const std::string& userData)
{
    // userData may hold at most 253 bytes, or the length no longer fits its byte.
    const char l = char(userData.size() + 2);
    std::string f{char(kVariable), l, l, char(kVariable), char(control), char(address)};
    f += userData;
    f += char(SumOf(f, 4, userData.size() + 2));
    return f + char(kEnd);
}

LineHandler VdewPeer::Handler()
{
    // The buffer is held by a shared pointer, so copies of one handler go on with the same partial
    // frame. The peer must outlive the handler.
    return [this, pending = std::make_shared<std::string>()](Line& line, const char* bytes, size_t n) {
        return Take(line, *pending, bytes, n);
    };
}

void VdewPeer::Script(const std::vector<VdewAnswer>& answers)
{
    // Replaces what is left of an earlier script instead of adding to it.
    std::lock_guard guard(m_lock);
    m_script.assign(answers.begin(), answers.end());
}

std::vector<VdewRequest> VdewPeer::Requests()
{
    std::lock_guard guard(m_lock);
    return m_requests;
}

std::string VdewPeer::AnswerTo(const VdewRequest& request, VdewAnswer how) const
{
    switch (how) {
    case VdewAnswer::SingleChar: return std::string(1, kSingleChar);
    case VdewAnswer::Busy: return FixedFrame(1, m_address);
    case VdewAnswer::BusyDfc: return FixedFrame(kDfc | 1, m_address);
    case VdewAnswer::NotFunctioning: return FixedFrame(kDfc | 14, m_address);
    case VdewAnswer::NotImplemented: return FixedFrame(15, m_address);
    default: break;
    }
    const uint8_t prm = how == VdewAnswer::Primary ? kPrm : 0;
    std::string answer;
    // Only the low four bits choose the answer: control 0x49 is function 9 and gets the link
    // status. Functions 0, 3 and 4 return at once, so Primary and BadSum change nothing for them.
    switch (request.control & 0x0F) {
    case 0:
    case 3: return std::string(1, kSingleChar);
    case 4: return {};
    case 9: answer = FixedFrame(prm | 11, m_address); break;
    case 10:
    case 11: answer = VariableFrame(prm | 8, m_address, m_classData); break;
    default: answer = FixedFrame(prm | 15, m_address); break;
    }
    // The checksum is the last byte but one, before the end byte.
    if (how == VdewAnswer::BadSum)
        answer[answer.size() - 2] = char(answer[answer.size() - 2] + 1);
    return answer;
}

bool VdewPeer::Take(Line& line, std::string& pending, const char* bytes, size_t n)
{
    pending.append(bytes, n);
    for (;;) {
        const size_t start = pending.find_first_of(std::string{char(kFixed), char(kVariable)});
        if (start == std::string::npos) {
            pending.clear();
            return true;
        }
        pending.erase(0, start);
        VdewRequest request;
        const size_t size = ParseRequest(pending, request);
        if (size == 0)
            return true;
        if (size == std::string::npos) {
            // Drops just one byte, since the real start may follow closely: in 10 10 49 01 4A 16
            // the second 0x10 begins the valid frame.
            pending.erase(0, 1);
            continue;
        }
        pending.erase(0, size);
        VdewAnswer how = VdewAnswer::Normal;
        {
            // Held for the log and the script but not for the write. A request that gets no answer
            // is logged too and uses up a script entry.
            std::lock_guard guard(m_lock);
            m_requests.push_back(request);
            if (!m_script.empty()) {
                how = m_script.front();
                m_script.pop_front();
            }
        }
        const std::string answer = AnswerTo(request, how);
        if (!answer.empty() && !line.Write(answer))
            return false;
    }
}

}  // namespace sim
