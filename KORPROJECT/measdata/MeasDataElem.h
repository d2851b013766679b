#pragma once

#include "KORPROJECT/measdata/MeasDataRecords.h"

#include <cstdint>

// A tagged record: one record of each kind and the tag that selects the one
// in use.
class MeasDataElem : public MeasDataElemBase {
    ZEB_DECLARE_CLASS(MeasDataElem)
public:
    MeasDataElem() = default;
    explicit MeasDataElem(uint8_t tag) { SetType(tag); }
    MeasDataElem(const MeasDataElem& other) : MeasDataElemBase() { *this = other; }
    // Takes the source's tag and copies the fields of its selected record.
    MeasDataElem& operator=(const MeasDataElem& other);

    // 1 device, 2 channel, 4 value select a record; any other tag none.
    void SetType(uint8_t tag);
    uint8_t GetType() const { return m_type; }

    // Tag and body; false without a selected record (nothing appended).
    bool AppendTo(std::string& bytes) const override;
    // Reads the tag, then the body of the record it selects; false for a tag
    // that selects none and at the end of the file.
    bool Read(CFile& file) override;
    // Only while a record is selected.
    void* GetData() override { return m_selected->GetData(); }

    MDDeviceData& Device() { return m_device.m_data; }
    const MDDeviceData& Device() const { return m_device.m_data; }
    std::string& DeviceName() { return m_device.m_name; }
    const std::string& DeviceName() const { return m_device.m_name; }
    MDChannelData& Channel() { return m_channel.m_data; }
    const MDChannelData& Channel() const { return m_channel.m_data; }
    MDValueData& Value() { return m_value.m_data; }
    const MDValueData& Value() const { return m_value.m_data; }

private:
    MDDevice m_device;
    MDChannel m_channel;
    MDValue m_value;
    uint8_t m_type = kMeasTagNone;
    MeasDataElemBase* m_selected = nullptr;  // one of the three above
};
