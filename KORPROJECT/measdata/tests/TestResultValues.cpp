#include "KORPROJECT/measdata/tests/TestResultValues.h"

#include "VASKO32/quantity/VkQuantity.h"
#include "VASKO32/result/VkResultValue.h"
#include "VASKO32/result/VkResultValueType.h"

#include <string>

namespace {

// The program's texts of a few measurement types, enough for the exports.
class TestResVal : public VkBaseResultValue {
    ZEB_DECLARE_CLASS(TestResVal)
public:
    uint16_t Type() const { return uint16_t(ID() >> 16); }
    int Index() const { return int(ID() & 0xFF); }
    bool Event() const { return Type() >= 1000; }
    uint16_t Base() const { return Event() ? uint16_t(Type() - 1000) : Type(); }

    VkQuantity* MakeQuantity() override
    {
        switch (Base()) {
        case 400: return new VkQuantity(6011, 0);
        case 401: return new VkQuantity(6010, 0);
        case 410: return new VkQuantity(6023, 0);
        case 420: return new VkQuantity(Index() < 3 ? 6024 : 6025, 0);
        default: return nullptr;
        }
    }

    std::string GetStrChar(int kind) override
    {
        const std::string phase = "L" + std::to_string(Index() % 3 + 1);
        const std::string event = Event() ? "_EVENT" : "";
        switch (Base()) {
        case 400:
        case 401:
            if (kind == 0)
                return phase;
            if (kind == 1)
                return Index() / 3 == 1 ? "Min" : Index() / 3 == 2 ? "Max" : "";
            if (kind == 3 && Base() == 400 && Index() < 3)
                return "SLOWVOLT" + phase + event;
            return "";
        case 410:
            return kind == 0 ? "U" : kind == 3 && Index() == 0 ? "SYMFACTOR" + event : "";
        case 420:
            if (kind == 0)
                return "L" + std::to_string(Index() < 3 ? Index() + 1 : Index() - 2);
            return kind == 3 && Index() >= 3 ? "FLICKER" + phase + event : "";
        default:
            return "";
        }
    }
};
ZEB_IMPLEMENT_SERIAL(TestResVal, VkBaseResultValue, CRuntimeClass::kNoSchema)

}  // namespace

namespace measdata::testing {

ScopedTestResultValues::ScopedTestResultValues()
{
    for (const uint32_t type : {400u, 401u, 410u, 420u, 1400u, 1401u, 1410u})
        VkResultValue::RegisterSequence(
            new VkResultValueTypeSequence(type << 16, (type << 16) | 0xFF, &TestResVal::runtimeClass));
}

ScopedTestResultValues::~ScopedTestResultValues() { VkResultValue::UnregisterAll(); }

}  // namespace measdata::testing
