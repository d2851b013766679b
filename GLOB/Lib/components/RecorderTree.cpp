/*
 * Builds the fixed component tree of a recorder in three groups: basic settings, continuous
 * recording and event recording. Each component is made with the given manager, given its type
 * where it has one, then named and handed to its parent by AddNamed. The tables kContinuous and
 * kEvent supply names and types for the two recording groups, and their order is the order in
 * which the components are added.
 */
#include "Lib/components/RecorderTree.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/components/DistHarmonic.h"
#include "Lib/components/KorBinaryOutput.h"
#include "Lib/components/KorCommon.h"
#include "Lib/components/KorContinuousRecording.h"
#include "Lib/components/KorDevConnection.h"
#include "Lib/components/KorDistortionRecording.h"
#include "Lib/components/KorPrConnection.h"
#include "Lib/components/KorQContainer.h"
#include "Lib/components/KorWorkRecording.h"
#include "Lib/entry/Resources.h"

#include <memory>

using namespace korqdev;

namespace {

// Pairs a string table id with the number given to SetType. The recording types do not overlap:
// kContinuous uses 1 and 3 to 14, the energy recording 15 and kEvent 16 to 26.
struct TypedName {
    uint32_t name;
    int32_t type;
};

constexpr TypedName kContinuous[] = {
    {kStrVoltage, 1},      {kStrCurrent, 3},          {kStrFrequency, 4},
    {kStrActivePower, 5},  {kStrReactivePower, 6},    {kStrApparentPower, 7},
    {kStrPowerFactor, 8},  {kStrSymmetry, 9},         {kStrFlickerShort, 10},
    {kStrFlickerLong, 11}, {kStrHarmonicVoltage, 12}, {kStrHarmonicCurrent, 13},
    {kStrThd, 14},
};

constexpr TypedName kEvent[] = {
    {kStrVoltage, 16},         {kStrCurrent, 17},       {kStrFrequency, 18},
    {kStrActivePower, 19},     {kStrReactivePower, 20}, {kStrApparentPower, 21},
    {kStrPowerFactor, 22},     {kStrSymmetry, 23},      {kStrHarmonicVoltage, 24},
    {kStrHarmonicCurrent, 25}, {kStrThd, 26},
};

// Names the new component and adds it; the parent owns it from then on.
template <typename Component>
Component* AddNamed(VkCfgCtr& parent, std::unique_ptr<Component> child, const std::string& name)
{
    child->SetName(name);
    // The plain pointer is taken before release() empties the unique_ptr, so callers can go on
    // using the child to add children of its own. It does not pass ownership.
    Component* added = child.get();
    parent.Add(child.release());
    return added;
}

}  // namespace

void AddRecorderComponents(VkCfgCtr& root, XCfgManager* manager)
{
    auto* basics =
        AddNamed(root, std::make_unique<KorQContainer>(manager), LoadResString(kStrBasics));
    AddNamed(*basics, std::make_unique<KorDevConnection>(manager),
             LoadResString(kStrDeviceConnection));
    // NetworkOf searches the tree for this component by the same kStrNetwork text, so another name
    // here would make it fall back to default values.
    AddNamed(*basics, std::make_unique<KorPrConnection>(manager), LoadResString(kStrNetwork));
    // The number serves both as type and as name suffix, so the two outputs have different names
    // within their group.
    for (int32_t output = 1; output <= 2; ++output) {
        auto component = std::make_unique<KorBinaryOutput>(manager);
        component->SetType(output);
        AddNamed(*basics, std::move(component),
                 LoadResString(kStrBinaryOutput) + " " + std::to_string(output));
    }
    AddNamed(*basics, std::make_unique<KorCommon>(manager), LoadResString(kStrCommon));

    auto* continuous =
        AddNamed(root, std::make_unique<KorQContainer>(manager), LoadResString(kStrContinuous));
    for (const TypedName& entry : kContinuous) {
        auto component = std::make_unique<KorContinuousRecording>(manager);
        component->SetType(entry.type);
        AddNamed(*continuous, std::move(component), LoadResString(entry.name));
    }
    // The energy recording has its own class and so stands outside the kContinuous loop, but it
    // joins the same group as its last child.
    auto work = std::make_unique<KorWorkRecording>(manager);
    work->SetType(15);
    AddNamed(*continuous, std::move(work), LoadResString(kStrWork));

    auto* event =
        AddNamed(root, std::make_unique<KorQContainer>(manager), LoadResString(kStrEvent));
    // Names such as kStrVoltage occur in both recording groups, so a name alone does not identify
    // a recording; the type does.
    for (const TypedName& entry : kEvent) {
        auto component = std::make_unique<KorDistortionRecording>(manager);
        component->SetType(entry.type);
        KorDistortionRecording* added =
            AddNamed(*event, std::move(component), LoadResString(entry.name));
        // Types 24 and 25 are the harmonic voltage and harmonic current rows of kEvent;
        // renumbering those rows means changing both tests here.
        if (entry.type == 24 || entry.type == 25) {
            auto harmonics = std::make_unique<DistHarmonic>(manager);
            harmonics->SetParent(added);  // its storage's defaults depend on the parent's name
            AddNamed(
                *added, std::move(harmonics),
                LoadResString(entry.type == 24 ? kStrHarmonicsOfVoltage : kStrHarmonicsOfCurrent));
        }
    }
}
