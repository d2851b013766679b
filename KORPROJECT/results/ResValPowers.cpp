/*
 * Gives the three powers and the power factor their quantities and texts. The four classes share
 * one index layout, so PowerText words them all and each class adds only its quantity id and its
 * key.
 */
#include "KORPROJECT/results/ResValClasses.h"
#include "KORPROJECT/results/ResValTexts.h"
#include "VASKO32/quantity/VkQuantity.h"

using namespace results;

ZEB_IMPLEMENT_SERIAL(ResValActivePower, KorBaseResVal, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_SERIAL(ResValReActivePower, KorBaseResVal, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_SERIAL(ResValApparentPower, KorBaseResVal, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_SERIAL(ResValCosPhi, KorBaseResVal, CRuntimeClass::kNoSchema)

namespace {

// Power values: L1, L2, L3 and total for mean, minimum, maximum.
std::string PowerText(int idx, int kind, const char* key)
{
    // Index 5 gives "L2" for kind 0 and, as 5 / 4 = 1, "Min" for kind 1. Kind 3 has no case, so
    // power values have no event key.
    switch (kind) {
    case 0: return PowerComponent(idx);
    case 1: return Statistics(idx / 4);
    // The key does not depend on the index: all twelve values of a class share it.
    case 5: return key;
    default: return {};
    }
}

}  // namespace

VkQuantity* ResValActivePower::MakeQuantity() { return new VkQuantity(6013, 0); }
std::string ResValActivePower::GetStrChar(int kind) { return PowerText(Idx(), kind, "ACTIVEPOWER"); }

VkQuantity* ResValReActivePower::MakeQuantity() { return new VkQuantity(6014, 0); }
std::string ResValReActivePower::GetStrChar(int kind) { return PowerText(Idx(), kind, "REACTIVEPOWER"); }

VkQuantity* ResValApparentPower::MakeQuantity() { return new VkQuantity(6015, 0); }
std::string ResValApparentPower::GetStrChar(int kind) { return PowerText(Idx(), kind, "APPARENTPOWER"); }

VkQuantity* ResValCosPhi::MakeQuantity() { return new VkQuantity(6017, 0); }
std::string ResValCosPhi::GetStrChar(int kind) { return PowerText(Idx(), kind, "POWERFACTOR"); }
