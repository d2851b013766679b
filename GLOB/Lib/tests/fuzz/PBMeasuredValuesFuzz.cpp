// Measured values that the Profibus auto mode collected: every whole 13-byte
// record is read, a partial one never.

#include "Lib/connection/MeasValMem.h"
#include "WVS/memory/GlbMem.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CGlbMem bytes;
    if (!bytes.AddTail(data, uint32_t(size)))
        return 0;
    CPBMeasValMem memory(bytes.GetHndlUnlockMemAndResetObj(), uint32_t(size));
    int index = 0;
    MeasValItemTp item;
    while (memory.GetNextValue(index, item)) {
    }
    if (size_t(index) != size / CPBMeasValMem::kRecordSize)
        __builtin_trap();
    return 0;
}
