/*
 * Writes or reads a device's parameter text by passing the file name to one component after
 * another. Each is found by its display name and expected class; one that is missing is logged and
 * left out while the others go on. The order of the calls is the order of the text, so it must not
 * be rearranged. Both directions share the walk over the recordings.
 */
#include "Lib/device/DeviceTexts.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/components/KorBinaryOutput.h"
#include "Lib/components/KorCommon.h"
#include "Lib/components/KorContinuousRecording.h"
#include "Lib/components/KorDistortionRecording.h"
#include "Lib/components/KorPrConnection.h"
#include "Lib/components/KorWorkRecording.h"
#include "Lib/device/DeviceOrder.h"
#include "Lib/entry/Resources.h"
#include "VASKO32/log/Log.h"

namespace korqdev {

namespace {

template <typename Component>
Component* FindDeviceText(VkCfgComp* within, uint32_t nameId, const char* suffix = "")
{
    // The suffix tells apart components that share a name string, as the two binary outputs do.
    const std::string name = LoadResString(nameId) + suffix;
    auto* found = within ? dynamic_cast<Component*>(within->GetComp(name)) : nullptr;
    if (!found)
        vasko32::LogMsgLn("Parameter text: no component \"%s\".", name.c_str());
    return found;
}

// The name holds two blanks before the digit: the string ends in one.
KorBinaryOutput* Output(VkCfgComp& device, int number)
{
    return FindDeviceText<KorBinaryOutput>(&device, kStrBinaryOutput, number == 1 ? " 1" : " 2");
}

// Calls each recording, each within its container, in the text's order.
template <typename Each>
void ForEachRecording(VkCfgComp& device, Each each)
{
    // A missing container is not caught here: the null goes into each lookup, so a device without
    // the continuous container logs 14 lines, 13 for kContinuousOrder and one for energy.
    VkCfgComp* continuous = device.GetComp(LoadResString(kStrContinuous));
    for (uint32_t name : kContinuousOrder)
        if (auto* recording = FindDeviceText<KorContinuousRecording>(continuous, name))
            each(*recording);
    // Three different classes reach the callback, which is why the callers pass a lambda with an
    // auto parameter.
    if (auto* work = FindDeviceText<KorWorkRecording>(continuous, kStrWork))
        each(*work);
    VkCfgComp* event = device.GetComp(LoadResString(kStrEvent));
    for (uint32_t name : kEventOrder)
        if (auto* recording = FindDeviceText<KorDistortionRecording>(event, name))
            each(*recording);
}

}  // namespace

void WriteDeviceText(VkCfgComp& device, const std::string& file)
{
    if (auto* network = FindDeviceText<KorPrConnection>(&device, kStrNetwork))
        network->MakeASCIIParams(file);
    if (auto* common = FindDeviceText<KorCommon>(&device, kStrCommon))
        common->MakeASCIIParams(file);
    for (int number : {1, 2})
        if (auto* output = Output(device, number))
            output->MakeASCIIParams(file);
    ForEachRecording(device, [&](auto& recording) { recording.MakeASCIIParams(file); });
}

void ReadDeviceText(VkCfgComp& device, const std::string& file)
{
    if (auto* network = FindDeviceText<KorPrConnection>(&device, kStrNetwork))
        network->ReadASCIIParams(file);
    for (int number : {1, 2})
        if (auto* output = Output(device, number))
            output->ReadASCIIParams(file);
    // Read after the outputs, although WriteDeviceText writes it before them; keep the two
    // sequences different.
    if (auto* common = FindDeviceText<KorCommon>(&device, kStrCommon))
        common->ReadASCIIParams(file);
    ForEachRecording(device, [&](auto& recording) { recording.ReadASCIIParams(file); });
}

}  // namespace korqdev
