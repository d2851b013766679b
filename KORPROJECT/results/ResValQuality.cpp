/*
 * Gives short-term and long-term flicker and THD their quantities and texts. The flicker classes
 * have no statistics, so their index only chooses the phase, while THD runs through three phases
 * per statistics group.
 */
#include "KORPROJECT/results/ResValClasses.h"
#include "KORPROJECT/results/ResValTexts.h"
#include "VASKO32/quantity/VkQuantity.h"

using namespace results;

ZEB_IMPLEMENT_SERIAL(ResValFlickerST, KorBaseResVal, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_SERIAL(ResValFlickerLT, KorBaseResVal, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_SERIAL(ResValTHD, KorBaseResVal, CRuntimeClass::kNoSchema)

VkQuantity* ResValFlickerST::MakeQuantity() { return new VkQuantity(6024, 0); }

std::string ResValFlickerST::GetStrChar(int kind)
{
    switch (kind) {
    case 0: return Phase(Idx() + 1);
    case 5: return "FLICKERSHORTTERM";
    default: return {};
    }
}

// Long-term flicker follows short-term flicker in the same type, indexes 3-5.
VkQuantity* ResValFlickerLT::MakeQuantity() { return new VkQuantity(6025, 0); }

std::string ResValFlickerLT::GetStrChar(int kind)
{
    switch (kind) {
    // Indexes 3-5 become phases 1-3: index 4 is L2.
    case 0: return Phase(Idx() - 2);
    // The remainder reaches the same phase: 4 % 3 + 1 = 2, so the key is "FLICKERL2".
    case 3: return WithEventSuffix("FLICKER" + Phase(Idx() % 3 + 1));
    case 5: return "FLICKERLONGTERM";
    default: return {};
    }
}

VkQuantity* ResValTHD::MakeQuantity() { return new VkQuantity(6028, 0); }

std::string ResValTHD::GetStrChar(int kind)
{
    switch (kind) {
    case 0: return Phase(Idx() % 3 + 1);
    case 1: return Statistics(Idx() / 3);
    // Only the means, indexes 0-2, have a key.
    case 3: return WithEventSuffix(Idx() < 3 ? "THD" + Phase(Idx() % 3 + 1) : std::string());
    case 5: return "THD";
    default: return {};
    }
}
