#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/update/RbUpdateGenerator.h"
#include "VASKO32/value/VkRange.h"
#include "VASKO32/value/VkValue.h"

#include <cstdint>
#include <memory>
#include <string>

class VkQuantity;

// One measured quantity of a device with its last value. Every stored value is
// reported to the receivers of the channel's sender with update code 1. While
// storing, the channel learns the usual distance between timestamps and logs
// values that go missing or arrive out of order; no value is rejected.
// Values reach a channel from one thread at a time.
class ZEB_EXPORT VkChannel : public RbUpdateGenerator {
    ZEB_DECLARE_CLASS(VkChannel)
public:
    // Takes ownership of the quantity (which may be null).
    VkChannel(VkQuantity* quantity, VkRange range);
    ~VkChannel() override;

    virtual uint32_t GetID() const { return m_id; }
    virtual VkQuantity* GetQuantity() const { return m_quantity.get(); }
    virtual std::string GetExtraQuantity() const { return m_extraQuantity; }
    virtual VkRange GetRange() const { return m_range; }
    // 3 for harmonics (type 500 and above), 5 for types 440-442, else 1.
    virtual uint32_t GetValueType() const;
    // The quantity's long name.
    virtual std::string Description() const;

    // Deletes the quantity held before.
    void SetQuantity(VkQuantity* quantity);
    void SetRange(double min, double max);
    void SetRange(const VkRange& range);
    void SetAverageTime(int32_t averageTime) { m_averageTime = averageTime; }
    int32_t GetAverageTime() const { return m_averageTime; }
    void SetExtraQuantity(const std::string& extraQuantity) { m_extraQuantity = extraQuantity; }
    void SetID(uint32_t id) { m_id = id; }

    // Stores the value when the id is the channel's: 1, else 0 and no change.
    int SetDataById(uint32_t id, const VkValue& value);
    void SetData(const VkValue& value);
    VkValue GetData() const { return m_value; }

    // The link id of a packed id (fnReMapID): with a sub-index g (bits 16-21),
    // g + 40 f + 120 e; else f (f bits 2-3, e bits 4-6).
    static uint16_t GetLinkID(uint32_t packedId);

private:
    // Logs gaps and steps back in time; learns the interval on the way.
    void CheckTimestamp(const VkTime& time);

    VkValue m_value;
    uint32_t m_id = 0;
    std::unique_ptr<VkQuantity> m_quantity;
    std::string m_extraQuantity;
    VkRange m_range;
    int32_t m_averageTime = 0;
    VkValue m_previousValue;
    VkTime m_interval{0, 0};  // 0/0 until learned
};
