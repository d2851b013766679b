#pragma once

#include "PLATFORM/archive/Object.h"

#include <bit>
#include <cstdint>
#include <string>

class CFile;

// The record kinds of the measurement data files. Bodies are stored exactly as
// they lie in memory on a little-endian machine: packed, no padding.
static_assert(std::endian::native == std::endian::little, "records are stored little-endian");

// Record type tags.
inline constexpr uint8_t kMeasTagNone = 0;
inline constexpr uint8_t kMeasTagDevice = 1;
inline constexpr uint8_t kMeasTagChannel = 2;
inline constexpr uint8_t kMeasTagValue = 4;

// Data end of a recording that is open or was never closed.
inline constexpr uint32_t kMeasDataEndOpen = 0xFFFFFFFF;

#pragma pack(push, 1)
struct MDDeviceData {
    uint16_t version = 2;
    uint16_t deviceNumber = 0;
    uint16_t nameLength = 0;  // set from the name when written
    double nominalVoltage = 0.0;
    uint32_t nominalFrequency = 0;
    uint32_t dataStart = 0;
    uint32_t dataEnd = kMeasDataEndOpen;
};

struct MDChannelData {
    uint16_t type = 0;  // result-value type: the upper 16 bits of the channel id
    uint8_t index = 0;  // the low byte of the channel id
    uint32_t averageTime = 0;
};

struct MDValueData {
    uint16_t type = 0;
    uint8_t index = 0;
    double value = 0.0;
    uint32_t seconds = 0;  // since 1970-01-01 00:00:00 UTC
    uint16_t milliseconds = 0;
};
#pragma pack(pop)
static_assert(sizeof(MDChannelData) == 7 && sizeof(MDValueData) == 17);

// One record; the body is built in (and read from) a byte block so that a
// record with its tag goes to the file in one write.
class MeasDataElemBase : public CObject {
    ZEB_DECLARE_CLASS(MeasDataElemBase)
public:
    // Appends the body's bytes; false when the record is not valid to store
    // (its bytes are appended all the same, as far as they exist).
    virtual bool AppendTo(std::string& bytes) const = 0;
    // Writes the body at the file's position; CFileException passes through.
    bool Write(CFile& file) const;
    // Reads the body from the file's position; false on a short read.
    virtual bool Read(CFile& file) = 0;
    virtual void* GetData() = 0;
};

class MDDevice : public MeasDataElemBase {
public:
    bool AppendTo(std::string& bytes) const override;
    bool Read(CFile& file) override;
    void* GetData() override { return &m_data; }

    MDDeviceData m_data;
    std::string m_name;  // Windows-1252, stored without a terminating zero
};

class MDChannel : public MeasDataElemBase {
public:
    bool AppendTo(std::string& bytes) const override;
    bool Read(CFile& file) override;
    void* GetData() override { return &m_data; }

    MDChannelData m_data;
};

class MDValue : public MeasDataElemBase {
    ZEB_DECLARE_CLASS(MDValue)
public:
    bool AppendTo(std::string& bytes) const override;
    bool Read(CFile& file) override;
    void* GetData() override { return &m_data; }

    MDValueData m_data;
};
