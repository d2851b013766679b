/*
 * Checks how the network settings of a recorder (network type, frequency, transformers) move
 * between their storage, two text formats and the German print-out. Values are put into the
 * storage behind `Network()`, written with `MakeASCIIParams` or `Export`, and compared section by
 * section or line by line. The other direction starts from a file and looks at the storage after
 * `ReadASCIIParams` or `Import`. The two formats differ in their codes and in what a missing key
 * means, so each has its own tests. Files are created through the fixture's `tmp`.
 */
#include "Recorder.h"

#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace korqdev;
using Lines = std::vector<std::string>;

class NetworkParametersTest : public plat::testing::TempDirTest {
protected:
    KorCfgPrConnectionDataStorage& Values() { return recorder.Network().Storage(); }

    rectest::Recorder recorder;
    const std::string file = tmp.File("params.txt");
};

TEST_F(NetworkParametersTest, ParameterTextByNetworkAndReadBack)
{
    // One row gives the four stored codes, the keys they must produce in the section, and the
    // print-out. The text uses other numbers than the storage: stored type 0 is written as
    // `Type=1`, 1 as `Type=2`, while 3 stays 3; stored frequency 1 and 2 become 50 and 60.
    struct Case {
        int32_t netMode, frequency, convU, convI;
        Lines keys;
        Lines printed;        // lines 2, 3 of the print-out
        Lines readBack = {};  // empty: the keys again
    };
    const Case cases[] = {
        {3,
         1,
         0,
         0,
         {"Type=3", "Frequency=50", "WithConvU=0", "NomVolt=230.", "WithConvI=0"},
         {"  Netzart\t:\tVierleiter, beliebige Belastung", "  Netzfrequenz\t:\t50 Hz"}},
        {0,
         2,
         1,
         0,
         {"Type=1", "Frequency=60", "WithConvU=1", "ConvUPrim=10000", "ConvUSec=100",
          "WithConvI=0"},
         {"  Netzart\t:\tEinphasennetz", "  Netzfrequenz\t:\t60 Hz"}},
        {1,
         1,
         0,
         1,
         {"Type=2", "Frequency=50", "WithConvU=0", "NomVolt=230.", "WithConvI=1", "ConvIPrim=1000",
          "ConvISec=1"},
         {"  Netzart\t:\tDreileiter, beliebige Belastung", "  Netzfrequenz\t:\t50 Hz"}},
        // Codes the device does not know are not sent; the print-out shows them as numbers.
        // Read back, the missing keys count as single-phase 50 Hz.
        {2,
         5,
         0,
         0,
         {"WithConvU=0", "NomVolt=230.", "WithConvI=0"},
         {"  Netzart\t:\t2", "  Netzfrequenz\t:\t5"},
         {"Type=1", "Frequency=50", "WithConvU=0", "NomVolt=230.", "WithConvI=0"}},
    };
    for (const Case& c : cases) {
        // A new recorder for each row, so the values a row doesn't set (voltages, currents) are
        // the defaults again.
        rectest::Recorder device;
        KorCfgPrConnectionDataStorage& values = device.Network().Storage();
        values.NetMode = c.netMode;
        values.Frequency = c.frequency;
        values.ConvU = c.convU;
        values.ConvI = c.convI;
        const std::string text = tmp.File("net" + std::to_string(c.netMode) + ".txt");
        device.Network().MakeASCIIParams(text);
        EXPECT_EQ(rectest::SectionLines(text, "NetworkParameter"), c.keys) << c.netMode;
        const Lines printed = rectest::PrintLinesOf(device.Network());
        ASSERT_GE(printed.size(), 3u);
        EXPECT_EQ(Lines(printed.begin() + 1, printed.begin() + 3), c.printed) << c.netMode;

        rectest::Recorder reader;
        // The reader starts with the row's own codes. For the row with codes 2 and 5 the read must
        // therefore replace them by the defaults for missing keys, not merely leave a fresh
        // storage alone.
        reader.SetNetwork(c.netMode, c.frequency);  // unknown codes are kept as they are
        reader.Network().ReadASCIIParams(text);
        const std::string again = tmp.File("again" + std::to_string(c.netMode) + ".txt");
        reader.Network().MakeASCIIParams(again);
        // Writing a second file compares the whole round trip in text form, which also covers the
        // transformer values that the row doesn't hold itself.
        EXPECT_EQ(rectest::SectionLines(again, "NetworkParameter"),
                  c.readBack.empty() ? c.keys : c.readBack)
            << c.netMode;
    }
}

// A key that is present with an unknown value differs from a missing key: 4 and 55 leave the
// stored 1 and 2 untouched, whereas missing keys would reset them to single-phase 50 Hz.
TEST_F(NetworkParametersTest, UnknownTypeOrFrequencyInTheTextLeavesTheStoredCodes)
{
    ASSERT_TRUE(plat::WritePrivateProfileString("NetworkParameter", "Type", "4", file));
    ASSERT_TRUE(plat::WritePrivateProfileString("NetworkParameter", "Frequency", "55", file));
    recorder.SetNetwork(1, 2);
    recorder.Network().ReadASCIIParams(file);
    EXPECT_EQ(Values().NetMode, 1);
    EXPECT_EQ(Values().Frequency, 2);
}

TEST_F(NetworkParametersTest, ParameterFileDefaultsDifferFromANewStorage)
{
    const std::string kqd = tmp.File("device.kqd");
    // Only this key is in the file, so every other value checked after the import comes from the
    // import's defaults.
    ASSERT_TRUE(plat::WritePrivateProfileString("KorPrConnection", "ConvU", "Ja", kqd));
    recorder.Network().Import(kqd);
    EXPECT_EQ(Values().ConvVoltagePrimary, 1000);  // a new storage has 10000
    EXPECT_EQ(Values().ConvU, 1) << "any text but No sets the flag";
    EXPECT_EQ(Values().ConvI, 0);
    EXPECT_EQ(Values().NetMode, 3);

    // The other half of the comparison: an untouched storage exports a primary voltage of 10000,
    // where the import falls back to 1000. A file lacking that key thus does not restore what a
    // new recorder has.
    rectest::Recorder fresh;
    const std::string written = tmp.File("written.kqd");
    ASSERT_EQ(fresh.Network().Export(written), 1);
    EXPECT_EQ(rectest::SectionLines(written, "KorPrConnection"),
              (Lines{"Frequency=1", "NetMode=3", "NominalVoltage=230.", "ConvU=No",
                     "ConvVoltagePrimary=10000.", "ConvVoltageSecondary=100.", "ConvI=No",
                     "ConvCurrentPrimary=1000.", "ConvCurrentSecondary=1."}));
}

TEST_F(NetworkParametersTest, PrintLinesWithAndWithoutTransformers)
{
    // With both transformers off, the nominal voltage takes the place of the voltage pair, and no
    // current values are printed.
    EXPECT_EQ(rectest::PrintLinesOf(recorder.Network()),
              (Lines{"Netzwerkparameter:", "  Netzart\t:\tVierleiter, beliebige Belastung",
                     "  Netzfrequenz\t:\t50 Hz", "  Spannungswandler\t:\tNein",
                     "  Nennspannung\t:\t230 V", "  Stromwandler\t:\tNein"}));
    recorder.SetConformanceSettings();
    const Lines printed = rectest::PrintLinesOf(recorder.Network());
    // The first three lines, heading, type and frequency, are left out. With transformers on,
    // voltages print in kV, so the secondary side reads 0.1 kV; the primary current prints in kA
    // but the secondary in A. The `\xE4` escapes are single Latin-1 bytes, not UTF-8.
    EXPECT_EQ(Lines(printed.begin() + 3, printed.end()),
              (Lines{"  Spannungswandler\t:\tJa", "  Prim\xE4rspannung\t:\t20 kV",
                     "  Sekund\xE4rspannung\t:\t0.1 kV", "  Stromwandler\t:\tJa",
                     "  Prim\xE4rstrom\t:\t0.5 kA", "  Sekund\xE4rstrom\t:\t5 A"}));
}

}  // namespace
