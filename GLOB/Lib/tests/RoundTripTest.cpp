// Written, read into a fresh tree and written again, every text stays the same.

#include "Recorder.h"

#include "PLATFORM/profile/IniDocumentScope.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/time/Clock.h"

#include <gtest/gtest.h>

namespace {

using plat::testing::TempDir;

// Runs once with default settings and once with the conformance settings in the first recorder.
// The second starts from defaults in both runs, so a changed value can reach its output just by
// being read.
class RoundTripTest : public plat::testing::TempDirTest,
                      public ::testing::WithParamInterface<bool> {
protected:
    RoundTripTest()
    {
        // Fixed before the recorders are made, so that a time taken from the clock cannot make two
        // files differ.
        plat::SetClock([] { return std::time_t{1796800000}; });
        first = std::make_unique<rectest::Recorder>();
        second = std::make_unique<rectest::Recorder>();
        if (GetParam())
            first->SetConformanceSettings();
    }
    ~RoundTripTest() override { plat::SetClock({}); }

    std::unique_ptr<rectest::Recorder> first;
    std::unique_ptr<rectest::Recorder> second;
};

TEST_P(RoundTripTest, ParameterFile)
{
    // Each file is written and read in one scope, as the device does; key by
    // key gives the same files (ScopedFilesTest).
    const std::string a = tmp.File("a.kqd");
    const std::string b = tmp.File("b.kqd");
    {
        plat::IniDocumentScope file(a);
        ASSERT_EQ(first->Root().Export(a), 1);
        // The flush must succeed before the next block reads the file through a scope of its own.
        ASSERT_TRUE(file.Flush());
    }
    {
        plat::IniDocumentScope file(a);
        second->Root().Import(a);
    }
    {
        plat::IniDocumentScope file(b);
        ASSERT_EQ(second->Root().Export(b), 1);
        ASSERT_TRUE(file.Flush());
    }
    EXPECT_EQ(TempDir::Read(a), TempDir::Read(b));
    // Two empty files would be equal as well, so some content is asked for.
    EXPECT_FALSE(TempDir::Read(a).empty());
}

TEST_P(RoundTripTest, ParameterText)
{
    const std::string a = tmp.File("a.txt");
    const std::string b = tmp.File("b.txt");
    first->MakeASCIIParams(a);
    second->ReadASCIIParams(a);
    second->MakeASCIIParams(b);
    EXPECT_EQ(TempDir::Read(a), TempDir::Read(b));
}

TEST_P(RoundTripTest, SettingsText)
{
    // Set in the first recorder alone, so it gets into the second text by way of the first file.
    first->Interface().Storage().ModemInitString = "ATZ^MATE0^J";
    const std::string a = tmp.File("a.txt");
    const std::string b = tmp.File("b.txt");
    ASSERT_EQ(first->Interface().MakeCommParams(a), 1);
    second->Interface().ReadCommParams(a);
    ASSERT_EQ(second->Interface().MakeCommParams(b), 1);
    EXPECT_EQ(TempDir::Read(a), TempDir::Read(b));
}

INSTANTIATE_TEST_SUITE_P(DefaultsAndConformanceSettings, RoundTripTest, ::testing::Bool());

}  // namespace
