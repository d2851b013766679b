/*
 * Translates between port names and device paths: ComNumber takes the number out of the name, and
 * ComDevice looks it up in the key store before falling back to the standard path. The number 0
 * means "not a COM name", so callers must test for it before asking for a device.
 */
#include "COMM/ports/SerialPortMap.h"

#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/text/Ascii.h"

#include <algorithm>
#include <cstdlib>

namespace comm {
namespace {

std::string ValueName(unsigned number) { return "COM" + std::to_string(number); }

}  // namespace

unsigned ComNumber(std::string_view name)
{
    if (name.size() < 4 || !plat::EqualsNoCase(name.substr(0, 3), "COM"))
        return 0;
    std::string_view digits = name.substr(3);
    if (!digits.empty() && digits.back() == ':')
        digits.remove_suffix(1);
    // Nine digits at most keep the number inside an unsigned.
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return plat::IsAsciiDigit(c); }))
        return 0;
    // Copied into a string because a string_view need not end in a zero, which strtoul needs.
    // "COM0" also gives 0.
    return unsigned(std::strtoul(std::string(digits).c_str(), nullptr, 10));
}

std::string MappedComDevice(unsigned number)
{
    std::string mapped;
    if (!plat::RegReadString(plat::Hive::LocalMachine, kSerialPortsKey, ValueName(number), mapped))
        return {};
    return mapped;
}

std::string ComDevice(unsigned number)
{
    std::string mapped = MappedComDevice(number);
    // Device numbers start at 0: port 1 is /dev/ttyS0.
    return mapped.empty() ? "/dev/ttyS" + std::to_string(number - 1) : mapped;
}

bool MapComPort(unsigned number, const std::string& device)
{
    return plat::RegWriteString(plat::Hive::LocalMachine, kSerialPortsKey, ValueName(number), device);
}

bool UnmapComPort(unsigned number)
{
    return plat::RegDeleteValue(plat::Hive::LocalMachine, kSerialPortsKey, ValueName(number));
}

}  // namespace comm
