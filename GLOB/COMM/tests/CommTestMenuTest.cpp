// The library's test menu, and the routines that need no hardware run on the
// simulated boards with nothing traced.
#include "OwnProcess.h"
#include "ProfiBusSim.h"

#include "COMM/ports/ProfiBusDPPort.h"
#include "COMM/ports/ProfiBusDPV1Port.h"
#include "COMM/ports/ProfiBusResults.h"
#include "COMM/ports/ProfiBusWaits.h"
#include "COMM/selftest/CommTestMenu.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "WVS/errors/ErrText.h"
#include "WVS/log/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace comm;
using namespace commtest;

TEST(CommTestMenuTest, NineRoutinesInTheirOrder)
{
    WORD count = 0;
    MenuInfTp* menu = nullptr;
    GetMenuInf_Comm(count, menu);
    ASSERT_EQ(count, 9);
    const std::vector<std::string> names = {"Simple Test", "RedirTests",   "DPC2Test",    "DPTest",
                                            "COMAsyncTest", "TCPAsyncTest", "QuvelTest", "SetSizeTest",
                                            "RedirMarshalling Test"};
    for (WORD i = 0; i < count; ++i) {
        EXPECT_EQ(menu[i].name, names[i]);
        EXPECT_NE(menu[i].routine, nullptr) << names[i];
    }
}

namespace {

// Board 1 of both simulators with the slaves the routines address.
class RoutinesWithoutHardware : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_activation = ProfiBusWaits().activationMs.exchange(300);
        dp.set_bus(1, 2, 93750);
        dp.AddSlave(5, {0x27, 0x57, 0x17});
        dp.AddSlave(6, {0x27, 0x57, 0x17});
        dpc2.add_slave(1, 10);
        dpc2.SetData(10, 262, "reply");
        zebutil::EnableTraceOutput();
    }
    void TearDown() override
    {
        zebutil::DisableTraceOutput();
        CProfiBusDPPort::ReleaseAPI();
        CProfiBusDPV1Port::ReleaseAPI();
        ProfiBusWaits().activationMs = m_activation;
    }

    SimDPLib dp;
    SimDPC2Lib dpc2;

private:
    DWORD m_activation = 0;
};

}  // namespace

// A DP slave's output area holds at most 244 bytes, so the 256 bytes that
// DPTest sends are refused by every slave; that one failure is traced.
TEST_F(RoutinesWithoutHardware, TraceOnlyWhatTheirValuesMustFail)
{
    const std::string tooMuchData = zebutil::GetErrText(kDPTooMuchData, zebutil::LangGR) + "\r\n";
    const struct {
        const char* name;
        std::string traced;
    } cases[] = {
        {"Simple Test", ""}, {"RedirTests", ""},        {"RedirMarshalling Test", ""},
        {"DPTest", tooMuchData}, {"DPC2Test", ""}, {"QuvelTest", ""},
    };
    WORD count = 0;
    MenuInfTp* menu = nullptr;
    GetMenuInf_Comm(count, menu);
    for (const auto& c : cases) {
        const MenuInfTp* entry = nullptr;
        for (WORD i = 0; i < count; ++i)
            if (std::string(menu[i].name) == c.name)
                entry = &menu[i];
        ASSERT_NE(entry, nullptr) << c.name;
        ::testing::internal::CaptureStderr();
        entry->routine();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.traced) << c.name;
    }
    EXPECT_EQ(dp.in_reads(1, 5), 1u);  // DPTest read the recorder
}

// It starts the modem manager, which lives as long as its process.
TEST(CommTestMenuTest, EveryPortClassIsMadeAndDestroyed)
{
    EXPECT_IN_OWN_PROCESS({
        plat::testing::TempDir keys;
        plat::testing::ScopedEnv registry("ZEB_REGISTRY_DIR", keys.Path());
        ConstructEveryPort();
    });
}
