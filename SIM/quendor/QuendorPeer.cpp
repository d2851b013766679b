/*
 * Plays a device that answers STX ... ETX requests with framed telegrams. Take gathers received
 * bytes until a request is whole, logs it, and writes back the next scripted answer or, when the
 * script is empty, the one GoodAnswer builds. The log and the script are shared with the threads
 * that call Requests and Script, so both are used under m_lock.
 */
#include "SIM/quendor/QuendorPeer.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace sim {

namespace {

const char kStx = '\x02';
const char kEtx = '\x03';
const char* const kHead = "HEAD001";  // what stands before the length field

// CRC-CCITT bit-reflected, start 0, no final XOR, a byte at a time.
uint16_t ReflectedCrc(const std::string& s)
{
    uint16_t crc = 0;
    for (unsigned char c : s) {
        for (int bit = 0; bit < 8; ++bit) {
            const bool mix = ((crc ^ (c >> bit)) & 1) != 0;
            crc = uint16_t(crc >> 1);
            if (mix)
                crc ^= 0x8408;
        }
    }
    return crc;
}

std::string Check(int variant, const std::string& payload)
{
    if (variant == 16) {
        const uint16_t crc = ReflectedCrc(payload);
        char text[5];
        // The lowest hex digit goes first: a CRC of 0x1234 is sent as 4321.
        std::snprintf(text, sizeof text, "%X%X%X%X", crc & 0xF, (crc >> 4) & 0xF, (crc >> 8) & 0xF, crc >> 12);
        return text;
    }
    unsigned sum = 0;
    for (unsigned char c : payload)
        sum = (sum + c) % 128;
    // Small sums are moved up so that the check cannot look like STX or ETX: 3 becomes 35.
    return std::string(1, char(sum < 32 ? sum + 32 : sum));
}

}  // namespace

std::string QuendorPeer::ShortAnswer(char code) { return std::string{kStx, code, kEtx}; }

std::string QuendorPeer::Telegram(int variant, const std::string& payload, bool goodCheck)
{
    std::string check = Check(variant, payload);
    // Changes one character and keeps the length, so the framing stays whole and only the check is
    // wrong.
    if (!goodCheck)
        check[0] = check[0] == '0' ? '1' : '0';
    return kStx + payload + check + kEtx;
}

std::string QuendorPeer::LengthTelegram(int variant, const std::string& data)
{
    // The whole telegram is the length field's value plus 12 bytes.
    const size_t total = 1 + 7 + 2 + data.size() + Check(variant, "").size() + 1;
    char field[3];
    // Ten data bytes with the four-digit CRC make 25 bytes in all, so the field reads 0d; with the
    // one-character sum they make 22 and it reads 0a.
    std::snprintf(field, sizeof field, "%02x", unsigned(total - 12) & 0xFF);
    return Telegram(variant, kHead + std::string(field) + data);
}

std::string QuendorPeer::GoodAnswer() const
{
    return m_config.lengthField ? LengthTelegram(m_config.variant, m_config.answer)
                                : Telegram(m_config.variant, m_config.answer);
}

LineHandler QuendorPeer::Handler()
{
    // The buffer is shared by copies of this handler, while each call of Handler starts an empty
    // one.
    return [this, pending = std::make_shared<std::string>()](Line& line, const char* bytes, size_t n) {
        return Take(line, *pending, bytes, n);
    };
}

void QuendorPeer::Script(const std::vector<std::string>& answers)
{
    std::lock_guard guard(m_lock);
    // Replaces whatever answers were still waiting.
    m_script.assign(answers.begin(), answers.end());
}

std::vector<std::string> QuendorPeer::Requests()
{
    std::lock_guard guard(m_lock);
    return m_requests;
}

bool QuendorPeer::Take(Line& line, std::string& pending, const char* bytes, size_t n)
{
    pending.append(bytes, n);
    for (;;) {
        const size_t stx = pending.find(kStx);
        if (stx == std::string::npos) {
            pending.clear();
            return true;
        }
        const size_t etx = pending.find(kEtx, stx + 1);
        if (etx == std::string::npos) {
            // Keeps the unfinished request from its STX on, for the next bytes to complete.
            pending.erase(0, stx);
            return true;
        }
        std::string answer;
        {
            // The lock ends before the write, so a slow line does not hold up Script or Requests.
            std::lock_guard guard(m_lock);
            m_requests.push_back(pending.substr(stx + 1, etx - stx - 1));
            if (m_script.empty()) {
                answer = GoodAnswer();
            } else {
                answer = m_script.front();
                m_script.pop_front();
            }
        }
        pending.erase(0, etx + 1);
        // An empty scripted answer writes nothing and serving goes on, which plays a device that
        // stays silent.
        if (!line.Write(answer))
            return false;
    }
}

}  // namespace sim
