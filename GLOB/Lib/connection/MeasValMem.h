#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/value/VkValue.h"
#include "WVS/memory/GlbMem.h"

#include <cstdint>

// One measured value of a device: parameter number, sub-index, value and time.
struct MeasValItemTp {
    uint16_t pnu = 0;
    uint8_t subIndex = 0;
    VkValue value;
};

// Measured-value records handed over by a connection; it owns the block it
// was made on. Each kind of connection walks its own record form.
class ZEB_EXPORT CMeasValMem : public CGlbMem {
public:
    CMeasValMem(void* handle, uint32_t size) : CGlbMem(handle, size) {}
    // Reads record index into item and advances index; false (index kept)
    // when no whole record stands there.
    virtual bool GetNextValue(int& index, MeasValItemTp& item);
};

// The 12-byte records of the serial link: PNU, sub-index, float, 24-bit
// minutes since 1999-01-01 and milliseconds within the minute, little-endian.
class ZEB_EXPORT CSerialMeasValMem : public CMeasValMem {
public:
    static constexpr uint32_t kRecordSize = 12;

    CSerialMeasValMem(void* handle, uint32_t size) : CMeasValMem(handle, size) {}
    bool GetNextValue(int& index, MeasValItemTp& item) override;
};

// The 13-byte records of the Profibus link: PNU, sub-index, float, seconds
// since 1970 (UTC) and milliseconds, little-endian.
class ZEB_EXPORT CPBMeasValMem : public CMeasValMem {
public:
    static constexpr uint32_t kRecordSize = 13;

    CPBMeasValMem(void* handle, uint32_t size) : CMeasValMem(handle, size) {}
    bool GetNextValue(int& index, MeasValItemTp& item) override;
};
