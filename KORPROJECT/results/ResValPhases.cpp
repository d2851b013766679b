/*
 * Gives voltage, current, frequency and the two symmetry values their quantities and texts. Each
 * class turns its index into a phase and a statistics group, then lets the shared text helpers
 * word them. Kind 3 is the event key, which the mean values alone have; classes without such a key
 * have no case for it.
 */
#include "KORPROJECT/results/ResValClasses.h"
#include "KORPROJECT/results/ResValTexts.h"
#include "VASKO32/quantity/VkQuantity.h"

using namespace results;

ZEB_IMPLEMENT_SERIAL(ResValVolt, KorBaseResVal, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_SERIAL(ResValCurr, KorBaseResVal, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_SERIAL(ResValFreq, KorBaseResVal, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_SERIAL(ResValSymU, KorBaseResVal, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_SERIAL(ResValSymI, KorBaseResVal, CRuntimeClass::kNoSchema)

VkQuantity* ResValVolt::MakeQuantity() { return new VkQuantity(6011, 0); }

std::string ResValVolt::GetStrChar(int kind)
{
    switch (kind) {
    // The phase runs fastest: index 4 is 4 % 3 + 1 = L2, in group 4 / 3 = 1, the minimum.
    case 0: return Phase(Idx() % 3 + 1);
    case 1: return Statistics(Idx() / 3);
    // Indexes 0-2 are the means; minimum and maximum pass an empty key on.
    case 3: return WithEventSuffix(Idx() < 3 ? "SLOWVOLT" + Phase(Idx() % 3 + 1) : std::string());
    case 5: return "VOLTAGE";
    default: return {};
    }
}

VkQuantity* ResValCurr::MakeQuantity() { return new VkQuantity(6010, 0); }

std::string ResValCurr::GetStrChar(int kind)
{
    switch (kind) {
    case 0: return Phase(Idx() % 3 + 1);
    case 1: return Statistics(Idx() / 3);
    case 5: return "CURRENT";
    default: return {};
    }
}

VkQuantity* ResValFreq::MakeQuantity() { return new VkQuantity(6012, 0); }

std::string ResValFreq::GetStrChar(int kind)
{
    switch (kind) {
    // One value per group, so the index is the group itself.
    case 1: return Statistics(Idx());
    case 3: return WithEventSuffix(Idx() == 0 ? "FREQ" : "");
    case 5: return "FREQUENCY";
    default: return {};
    }
}

VkQuantity* ResValSymU::MakeQuantity() { return new VkQuantity(6023, 0); }

std::string ResValSymU::GetStrChar(int kind)
{
    switch (kind) {
    case 0: return "U";
    case 1: return Statistics(Idx());
    case 3: return WithEventSuffix(Idx() == 0 ? "SYMFACTOR" : "");
    case 5: return "SYMMETRYU";
    default: return {};
    }
}

// Same quantity id as ResValSymU; kinds 0 and 5 tell the two apart.
VkQuantity* ResValSymI::MakeQuantity() { return new VkQuantity(6023, 0); }

std::string ResValSymI::GetStrChar(int kind)
{
    switch (kind) {
    case 0: return "I";
    case 1: return Statistics(Idx());
    case 5: return "SYMMETRYI";
    default: return {};
    }
}
