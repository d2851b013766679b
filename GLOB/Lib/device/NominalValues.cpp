/*
 * Derives a recorder's nominal voltage and frequency from the network component, which is looked
 * up from the root of the tree by its display name in the loaded language. Without that component
 * both results are 0.
 */
#include "Lib/device/NominalValues.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/components/KorPrConnection.h"
#include "Lib/entry/Resources.h"
#include "VASKO32/log/Log.h"

namespace korqdev {

namespace {

// The recorder's own rounding of the root of 3, kept so that values match its.
constexpr double kRoot3 = 1.732050807569;

KorPrConnection* Network(VkCfgComp& device)
{
    auto* network = dynamic_cast<KorPrConnection*>(device.GetRoot()->GetComp(LoadResString(kStrNetwork)));
    if (!network)
        vasko32::LogMsgLn("Nominal values: no network parameters.");
    return network;
}

}  // namespace

double NominalVoltage(VkCfgComp& device)
{
    KorPrConnection* network = Network(device);
    if (!network)
        return 0.0;
    // With a converter primary of 20000 V this gives about 11547 V; net modes 1 and 2 multiply it
    // back to 20000 V.
    double voltage = network->GetConvU() ? network->GetConvVoltagePrimary() / kRoot3 : network->GetNominalVoltage();
    const int32_t netMode = network->GetNetMode();
    if (netMode == 1 || netMode == 2)
        voltage *= kRoot3;
    return voltage;
}

int32_t NominalFrequency(VkCfgComp& device)
{
    KorPrConnection* network = Network(device);
    // A missing network counts as code 0 and so ends in the default.
    switch (network ? network->GetFrequency() : 0) {
    case 1:
        return 50;
    case 2:
        return 60;
    default:
        return 0;
    }
}

}  // namespace korqdev
