/*
 * Prints a device's settings by looking up each component by display name and letting it add its
 * own lines to the printer. The basic components come first, then the continuous and the event
 * recordings, both in the order of DeviceOrder.h. A component that is not found is logged and
 * skipped.
 */
#include "Lib/device/DevicePrintOut.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/device/DeviceOrder.h"
#include "Lib/entry/Resources.h"
#include "VASKO32/config/VkCfgComp.h"
#include "VASKO32/log/Log.h"
#include "WVS/print/Line.h"
#include "WVS/print/LinePrinter.h"

#include <span>

namespace korqdev {

namespace {

void AddPlainLine(LinePrinter* printer, const std::string& text)
{
    printer->AddLine(Line(text.c_str(), 0));
}

void Print(VkCfgComp* within, const std::string& name, LinePrinter* printer)
{
    if (VkCfgComp* component = within ? within->GetComp(name) : nullptr)
        component->GetPrintLines(printer);
    else
        vasko32::LogMsgLn("Print-out: no component \"%s\".", name.c_str());
}

// The group's components, each but the last followed by a separator.
void PrintGroup(VkCfgComp* within, std::span<const std::string> names, LinePrinter* printer)
{
    // Three names give lines, blank, lines, blank, lines. The separator depends on the position
    // alone, so it is also printed after a component that was not found.
    for (size_t i = 0; i < names.size(); ++i) {
        Print(within, names[i], printer);
        if (i + 1 < names.size())
            AddPlainLine(printer, " ");
    }
}

std::vector<std::string> Names(std::span<const uint32_t> ids)
{
    std::vector<std::string> names;
    for (uint32_t id : ids)
        names.push_back(LoadResString(id));
    return names;
}

}  // namespace

void AddDeviceParameterLines(VkCfgComp& device, LinePrinter* printer)
{
    const std::string output = LoadResString(kStrBinaryOutput);
    // Here the last component gets a separator too, which sets it off from the heading that
    // follows.
    for (const std::string& name : {LoadResString(kStrDeviceConnection), LoadResString(kStrNetwork),
                                    output + " 1", output + " 2", LoadResString(kStrCommon)}) {
        Print(&device, name, printer);
        AddPlainLine(printer, " ");
    }

    AddPlainLine(printer, LoadResString(kStrPrintContinuous));
    std::vector<std::string> continuous = Names(kContinuousOrder);
    // Appended as the last name, so energy closes the group without a separator.
    continuous.push_back(LoadResString(kStrWork));
    PrintGroup(device.GetComp(LoadResString(kStrContinuous)), continuous, printer);

    AddPlainLine(printer, LoadResString(kStrPrintEvent));
    PrintGroup(device.GetComp(LoadResString(kStrEvent)), Names(kEventOrder), printer);
}

}  // namespace korqdev
