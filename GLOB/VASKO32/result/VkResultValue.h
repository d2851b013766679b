#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/result/VkBaseResultValue.h"

#include <cstdint>
#include <memory>
#include <string>

class VkResultValueType;
class VkResultValueTypeSequence;

// The result value of an id: made from the class registered for the id and
// answering through that object. Without a registered class it makes no
// quantity and has no texts. The registry is one per process, filled at
// start-up and cleared at shutdown on the GUI thread.
class ZEB_EXPORT VkResultValue : public VkBaseResultValue {
    ZEB_DECLARE_CLASS(VkResultValue)
public:
    VkResultValue() = default;  // no concrete object
    explicit VkResultValue(uint32_t id);
    ~VkResultValue() override;

    VkQuantity* MakeQuantity() override;
    std::string GetStrChar(int kind) override;

    // The registry takes ownership. The first type registered for an id wins.
    static void Register(VkResultValueType* type);
    // One type per id from first to last (none when last < first); deletes
    // the sequence.
    static void RegisterSequence(VkResultValueTypeSequence* sequence);
    static void UnregisterAll();

private:
    std::unique_ptr<VkBaseResultValue> m_concrete;
};
