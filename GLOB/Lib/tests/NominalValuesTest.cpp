/*
 * Checks that the nominal voltage and frequency of a device are derived from its network settings.
 * Each row fills the storage of a new recorder, then asks `NominalVoltage` and `NominalFrequency`
 * for the result, the voltage once through the root and once through the network component.
 */
#include "Recorder.h"

#include "Lib/device/NominalValues.h"

#include <gtest/gtest.h>

namespace {

// `EXPECT_DOUBLE_EQ` tolerates only 4 ULPs, so the digits matter: a root with more decimals would
// give products outside that tolerance.
constexpr double kRoot3 = 1.732050807569;

TEST(NominalValues, FollowTheNetworkParameters)
{
    struct Case {
        int32_t netMode, convU;
        double nominal, primary;
        int32_t frequency;
        double voltage;
        int32_t hertz;
    };
    // Without a voltage transformer, types 1 and 2 multiply the nominal voltage by root 3 (230
    // gives about 398.4), types 0 and 3 use it as it is. With one, the primary voltage counts
    // instead: type 1 takes 20000 unchanged, type 3 divides it to about 11547. Frequency codes
    // other than 1 and 2 give 0.
    const Case cases[] = {
        {3, 0, 230, 20000, 1, 230, 50},
        {0, 0, 230, 20000, 2, 230, 60},
        {1, 0, 230, 20000, 1, 230 * kRoot3, 50},
        {2, 0, 100, 20000, 1, 100 * kRoot3, 50},
        {1, 1, 230, 20000, 1, 20000, 50},
        {3, 1, 230, 20000, 0, 20000 / kRoot3, 0},
        {3, 0, 230, 20000, 3, 230, 0},
    };
    for (const Case& c : cases) {
        rectest::Recorder recorder;
        KorCfgPrConnectionDataStorage& network = recorder.Network().Storage();
        network.NetMode = c.netMode;
        network.ConvU = c.convU;
        network.NominalVoltage = c.nominal;
        network.ConvVoltagePrimary = c.primary;
        network.Frequency = c.frequency;
        EXPECT_DOUBLE_EQ(korqdev::NominalVoltage(recorder.Root()), c.voltage) << c.netMode << " " << c.convU;
        EXPECT_EQ(korqdev::NominalFrequency(recorder.Root()), c.hertz) << c.frequency;
        EXPECT_DOUBLE_EQ(korqdev::NominalVoltage(recorder.Network()), c.voltage) << "from a component";
    }
}

}  // namespace
