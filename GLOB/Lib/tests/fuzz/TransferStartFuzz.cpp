// The next transfer time as a parameter file holds it: any text reads as a
// date that exists, and a date read from its own written form comes back as it was.

#include "Lib/device/TransferStartText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const COleDateTime read = korqdev::ParseTransferStart(text);
    if (korqdev::ParseTransferStart(korqdev::DateTimeText(read)) != read)
        __builtin_trap();
    return 0;
}
