#include "ReplyDecoders.h"

#include "PLATFORM/text/CFormat.h"
#include "PLATFORM/text/Cp1252Utf8.h"
#include "PLATFORM/time/Civil.h"

#include <cstdarg>
#include <cstring>

namespace korqremote {

namespace {

uint32_t U32(const uint8_t* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24; }
uint16_t U16(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }

// A zero-terminated text in a fixed field.
std::string Field(const uint8_t* at, size_t width)
{
    const char* text = reinterpret_cast<const char*>(at);
    return std::string(text, strnlen(text, width));
}

// In the C locale: Qt sets the user's locale at start.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    plat::VFormatC(line, sizeof line, format, args);
    va_end(args);
    return line;
}

constexpr size_t kProjectEntry = 516;
constexpr size_t kDeviceRecord = 54;
constexpr size_t kDirectoryEntry = 16;
constexpr size_t kValuesHead = 76;
constexpr size_t kValueRecord = 10;

}  // namespace

Bytes ReplyData(const Bytes& packet) { return packet.size() < 12 ? Bytes() : Bytes(packet.begin() + 12, packet.end()); }

std::vector<std::string> DecodeProjects(const Bytes& data)
{
    std::vector<std::string> lines;
    if (data.size() % kProjectEntry == 0)
        for (size_t at = 0; at < data.size(); at += kProjectEntry)
            lines.push_back(Format("%u\t%s", U32(&data[at]), Field(&data[at + 4], 512).c_str()));
    return lines;
}

std::vector<std::string> DecodeDevices(const Bytes& data)
{
    std::vector<std::string> lines;
    if (data.size() % kDeviceRecord == 0)
        for (size_t at = 0; at < data.size(); at += kDeviceRecord)
            lines.push_back(Format("%u\t%s\t%s\t%u Hz", U32(&data[at]),
                                   plat::Cp1252ToUtf8(Field(&data[at + 4], 32)).c_str(),
                                   Field(&data[at + 36], 16).c_str(), unsigned(U16(&data[at + 52]))));
    return lines;
}

std::vector<std::string> DecodeOpenStatus(const Bytes& data)
{
    static const char* const kTexts[] = {"opened", "not listed", "unsaved changes", "already open", "open failed",
                                         "data transfer running"};
    if (data.size() != 2)
        return {};
    const uint16_t status = U16(data.data());
    return {Format("status %u%s%s", unsigned(status), status < 6 ? ": " : "", status < 6 ? kTexts[status] : "")};
}

bool OpenRefused(const Bytes& data)
{
    constexpr uint16_t kOpened = 0, kAlreadyOpen = 3;
    if (data.size() != 2)
        return true;
    const uint16_t status = U16(data.data());
    return status != kOpened && status != kAlreadyOpen;
}

std::vector<std::string> DecodeDirectory(const Bytes& data)
{
    std::vector<std::string> lines;
    if (data.size() % kDirectoryEntry == 0)
        for (size_t at = 0; at < data.size(); at += kDirectoryEntry) {
            const uint32_t tMin = U32(&data[at + 4]), tMax = U32(&data[at + 8]);
            lines.push_back(Format("0x%08X\t%s\t%s", U32(&data[at]),
                                   tMin == 0xFFFFFFFF ? "-" : UtcText(tMin).c_str(),
                                   tMax == 0 ? "-" : UtcText(tMax).c_str()));
        }
    return lines;
}

std::vector<std::string> DecodeValues(const Bytes& data)
{
    if (data.size() < kValuesHead)
        return {};
    const uint32_t count = U32(&data[72]);
    if (data.size() - kValuesHead != uint64_t(count) * kValueRecord)
        return {};
    std::vector<std::string> lines;
    for (size_t at = kValuesHead; at < data.size(); at += kValueRecord) {
        float value;
        std::memcpy(&value, &data[at], sizeof value);
        lines.push_back(Format("%s.%03u UTC\t%g", UtcText(U32(&data[at + 4])).c_str(), unsigned(U16(&data[at + 8])),
                               double(value)));
    }
    return lines;
}

std::string UtcText(uint32_t seconds)
{
    const plat::CivilTime t = plat::CivilFromSeconds(seconds);
    return Format("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::vector<std::string> HexLines(const Bytes& bytes)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size(); at += 16) {
        std::string line;
        for (size_t k = at; k < bytes.size() && k < at + 16; ++k)
            line += Format(k == at ? "%02X" : " %02X", unsigned(bytes[k]));
        lines.push_back(line);
    }
    return lines;
}

}  // namespace korqremote
