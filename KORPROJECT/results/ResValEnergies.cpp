/*
 * Gives the energy counters their quantities and display texts. Active and reactive energy work
 * alike, so each passes its own table and Idx() to the same two helpers, which pick the entry for
 * the direction. ResValEnergyS has no directions and answers with fixed values whatever its index.
 */
#include "KORPROJECT/results/ResValClasses.h"
#include "KORPROJECT/results/ResValTexts.h"
#include "KORPROJECT/results/ResultStrings.h"
#include "VASKO32/quantity/VkQuantity.h"

using namespace results;

ZEB_IMPLEMENT_SERIAL(ResValEnergyP, KorBaseResVal, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_SERIAL(ResValEnergyQ, KorBaseResVal, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_SERIAL(ResValEnergyS, KorBaseResVal, CRuntimeClass::kNoSchema)

namespace {

// The energy counters: index 0 and 1 are the two directions.
struct EnergyDirections {
    int32_t quantity[2];
    uint32_t label[2];
    const char* key[2];
};

// Index 0 of reactive energy has the capacitive quantity and label but the
// inductive key; the recorders and the exports rely on these pairs.
constexpr EnergyDirections kActive{{6018, 6019}, {kStrReceived, kStrDelivered},
                                   {"ENERGYPRECEIVE", "ENERGYPDELIVER"}};
constexpr EnergyDirections kReactive{{6021, 6020}, {kStrCapacitive, kStrInductive},
                                     {"ENERGYQINDUCTIVE", "ENERGYQCAPACITIVE"}};

bool IsDirection(int idx) { return idx == 0 || idx == 1; }

VkQuantity* DirectionQuantity(const EnergyDirections& e, int idx)
{
    // An index other than 0 or 1 gives null, so callers must test the pointer; otherwise the new
    // object is theirs to delete.
    return IsDirection(idx) ? new VkQuantity(e.quantity[idx], 0) : nullptr;
}

std::string DirectionText(const EnergyDirections& e, int idx, int kind)
{
    // Active energy at index 1 gives "Summe" for kind 0, "Abgabe" for kind 4 and "ENERGYPDELIVER"
    // for kind 5.
    switch (kind) {
    case 0: return LoadString(kStrTotal);
    // Both directions fall into group 0 (1 / 4 = 0), which has no statistics label.
    case 1: return Statistics(idx / 4);
    case 4: return IsDirection(idx) ? LoadString(e.label[idx]) : std::string();
    case 5: return IsDirection(idx) ? e.key[idx] : "";
    default: return {};
    }
}

}  // namespace

VkQuantity* ResValEnergyP::MakeQuantity() { return DirectionQuantity(kActive, Idx()); }
std::string ResValEnergyP::GetStrChar(int kind) { return DirectionText(kActive, Idx(), kind); }

VkQuantity* ResValEnergyQ::MakeQuantity() { return DirectionQuantity(kReactive, Idx()); }
std::string ResValEnergyQ::GetStrChar(int kind) { return DirectionText(kReactive, Idx(), kind); }

VkQuantity* ResValEnergyS::MakeQuantity() { return new VkQuantity(6022, 0); }
std::string ResValEnergyS::GetStrChar(int kind) { return kind == 5 ? "ENERGYS" : ""; }
