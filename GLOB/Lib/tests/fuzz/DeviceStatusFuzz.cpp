// The device status text as a recorder sends it: the measuring state and the
// status window's fields are read from it, whatever it holds.

#include "Lib/status/DeviceStateDlg.h"
#include "Lib/status/KorQStatus.h"
#include "PLATFORM/files/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile text(data, uint32_t(size));
    KorQStatusSerial status(text);
    const int state = status.GetMeasState();
    if (state < 0 || state > 4)
        __builtin_trap();
    CDeviceStateDlg dialog(nullptr);
    dialog.Fill(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
