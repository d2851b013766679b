/*
 * Looks up the network settings of a component's tree and derives the voltage and current spans
 * from them. NetworkOf supplies the settings by value, the ratio functions reduce the transformer
 * ratings to one factor, and the span functions scale fixed limits by it.
 */
#include "Lib/components/Network.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/entry/Resources.h"

#include <cmath>

namespace korqdev {
namespace {

constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kVoltageLimit = 280;
constexpr double kCurrentLimit = 6;

}  // namespace

// The search goes by the name from the string table, so the network component must carry exactly
// the kStrNetwork text. The result is a copy: changing it does not alter the tree.
KorCfgPrConnectionDataStorage NetworkOf(VkCfgComp* component)
{
    VkCfgComp* root = component ? component->GetRoot() : nullptr;
    auto* network =
        root ? dynamic_cast<KorPrConnection*>(root->GetComp(LoadResString(kStrNetwork))) : nullptr;
    return network ? network->Storage() : KorCfgPrConnectionDataStorage{};
}

double TransformerRatio(double primary, double secondary)
{
    const auto rating = [](double value) { return std::isfinite(value) && value > 0; };
    if (!rating(primary) || !rating(secondary))
        return 1;
    const double ratio = primary / secondary;
    return std::isfinite(ratio) && ratio > 0 ? ratio : 1;
}

double VoltageRatio(const KorCfgPrConnectionDataStorage& network)
{
    return TransformerRatio(network.ConvVoltagePrimary, network.ConvVoltageSecondary);
}

double CurrentRatio(const KorCfgPrConnectionDataStorage& network)
{
    return TransformerRatio(network.ConvCurrentPrimary, network.ConvCurrentSecondary);
}

double VoltageSpan(const KorCfgPrConnectionDataStorage& network)
{
    const double k = network.NetMode == 1 ? kSqrt3 : 1;
    return network.ConvU ? VoltageRatio(network) * kVoltageLimit / k : kVoltageLimit * k;
}

double CurrentSpan(const KorCfgPrConnectionDataStorage& network)
{
    return network.ConvI ? CurrentRatio(network) * kCurrentLimit : kCurrentLimit;
}

// 16165.8 is divided three times to 16.1658, cut to 16 and scaled back to 16000. A value of
// exactly 100 is not divided, and 0 or a negative value is just truncated.
double CutToTwoDigits(double value)
{
    int shifts = 0;
    while (std::isfinite(value) && std::log10(value) > 2) {
        value /= 10;
        ++shifts;
    }
    return std::trunc(value) * std::pow(10.0, shifts);
}

}  // namespace korqdev
