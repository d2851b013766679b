#include "SIM/recorder/RecorderDevice.h"

#include <cctype>

namespace sim {

namespace {

constexpr size_t kIdentificationSize = 62;
constexpr size_t kOnlineValuesSize = 30;
constexpr unsigned kBlocksPerGroup = 999;
constexpr size_t kHeadSize = 6;  // two command characters and four length digits

std::string Fitted(std::string data, size_t size)
{
    data.resize(size, ' ');
    return data;
}

// Two command characters, the length field and the data.
std::string Telegram(const std::string& command, const std::string& data)
{
    return command + Digits(data.size(), 4) + data;
}

int FileType(const std::string& request)
{
    if (request.size() < kHeadSize + 2 || !isdigit((unsigned char)request[6]) ||
        !isdigit((unsigned char)request[7]))
        return -1;
    return (request[6] - '0') * 10 + (request[7] - '0');
}

}  // namespace

std::string Digits(size_t value, int width)
{
    std::string text(size_t(width), '0');
    for (int i = width - 1; i >= 0; --i, value /= 10)
        text[size_t(i)] = char('0' + value % 10);
    return text;
}

RecorderDevice::RecorderDevice(RecorderConfig config) : m_config(std::move(config)) {}

std::string RecorderDevice::Answer(const std::string& request)
{
    if (request.size() < 2)
        return {};
    const std::string command = request.substr(0, 2);
    if (command == "G0")
        return Telegram("g0", Fitted(m_config.identification, kIdentificationSize));
    if (command == "E0")
        return Telegram("e0", Fitted(m_config.onlineValues, kOnlineValuesSize));
    if (command == "XS")
        return StartSending(request);
    if (command == "XR")
        return NextBlock();
    if (command == "XF")
        return StartReceiving(request);
    if (command == "XD")
        return TakeBlock(request);
    if (command == "XE")
        return FinishReceiving();
    if (command == "XA") {
        m_sending = nullptr;
        m_receivingType = -1;
    }
    std::string answer = command;
    answer[0] = char(tolower((unsigned char)answer[0]));
    return answer + "0000";
}

std::string RecorderDevice::StartSending(const std::string& request)
{
    const int type = FileType(request);
    const auto file = m_config.files.find(type);
    if (file == m_config.files.end()) {
        m_sending = nullptr;
        return "xE0000";
    }
    m_sending = &file->second;
    m_sendOffset = 0;
    m_blockIndex = 0;
    const char marker = request.size() > 8 ? request[8] : 'B';
    return Telegram("xF", Digits(size_t(type), 2) + marker + Digits(file->second.size(), 7));
}

std::string RecorderDevice::NextBlock()
{
    if (!m_sending || m_sendOffset >= m_sending->size()) {
        m_sending = nullptr;
        return "xE0000";
    }
    const std::string data = m_sending->substr(m_sendOffset, m_config.blockSize);
    m_sendOffset += data.size();
    const unsigned group = m_blockIndex / kBlocksPerGroup, block = m_blockIndex % kBlocksPerGroup;
    ++m_blockIndex;
    return Telegram("xD", Digits(group, 3) + Digits(block, 3) + data);
}

std::string RecorderDevice::StartReceiving(const std::string& request)
{
    m_receivingType = FileType(request);
    m_receiving.clear();
    return "xF0000";
}

std::string RecorderDevice::TakeBlock(const std::string& request)
{
    // "XD", length, group and block numbers, then the data.
    if (m_receivingType >= 0 && request.size() > kHeadSize + 6)
        m_receiving += request.substr(kHeadSize + 6);
    return "xD0000";
}

std::string RecorderDevice::FinishReceiving()
{
    if (m_receivingType >= 0)
        m_received[m_receivingType] = m_receiving;
    m_receivingType = -1;
    m_receiving.clear();
    return "a00000";
}

}  // namespace sim
