#include "KORPROJECT/results/ResValClasses.h"
#include "KORPROJECT/results/ResValTexts.h"
#include "VASKO32/quantity/VkQuantity.h"

#include <cstdio>

using namespace results;

ZEB_IMPLEMENT_SERIAL(ResValHarmonicU, KorBaseResVal, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_SERIAL(ResValHarmonicI, KorBaseResVal, CRuntimeClass::kNoSchema)

namespace {

constexpr int kOrders = 40;  // orders 1-40 of mean, then minimum, then maximum

// "%.2u": at least two digits.
std::string TwoDigits(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.2u", static_cast<unsigned>(n));
    return text;
}

// How the texts of one kind of harmonics are made.
struct HarmonicKind {
    int firstType;            // L1; L2 and L3 follow
    const char* keyStem;
    int keyOrderBase;         // the key's number for order 1
    const char* quantityKey;
};

// The key of current harmonics counts its order from 0: the exports and
// remote peers carry these keys as they are.
constexpr HarmonicKind kVoltage{500, "HARMU", 1, "HARMONICU"};
constexpr HarmonicKind kCurrent{510, "HARMI", 0, "HARMONICI"};

std::string HarmonicText(const HarmonicKind& h, int cyclicType, int idx, bool event, int kind)
{
    const std::string phase = Phase(cyclicType - (h.firstType - 1));
    switch (kind) {
    case 0: return phase;
    case 1: return Statistics((idx - 1) / kOrders);
    case 2: return Number((idx - 1) % kOrders + 1);
    case 3: {
        const std::string key =
            idx < kOrders + 1 ? h.keyStem + TwoDigits((idx - 1) % kOrders + h.keyOrderBase) + phase : std::string();
        return event ? key + "_EVENT" : key;
    }
    case 5: return h.quantityKey;
    default: return {};
    }
}

}  // namespace

VkQuantity* ResValHarmonicU::MakeQuantity() { return new VkQuantity(6026, 0); }

std::string ResValHarmonicU::GetStrChar(int kind)
{
    return HarmonicText(kVoltage, CyclicType(), Idx(), IsEvent(), kind);
}

VkQuantity* ResValHarmonicI::MakeQuantity() { return new VkQuantity(6027, 0); }

std::string ResValHarmonicI::GetStrChar(int kind)
{
    return HarmonicText(kCurrent, CyclicType(), Idx(), IsEvent(), kind);
}
