#pragma once

#include "Lib/connection/MeasValMem.h"
#include "PLATFORM/memory/MemoryBlock.h"
#include "WVS/memory/GlbMem.h"

#include <cstdint>
#include <string>

namespace devtest {

// A serial memory over a copy of the bytes.
inline CSerialMeasValMem SerialMemory(const std::string& bytes)
{
    void* handle = plat::MemBlockAlloc(uint32_t(bytes.size()));
    CGlbMem fill(handle, 0);
    fill.AddTail(bytes.data(), uint32_t(bytes.size()));
    return CSerialMeasValMem(fill.GetHndlUnlockMemAndResetObj(), uint32_t(bytes.size()));
}

}  // namespace devtest
