/*
 * Checks the value log: the switch that turns it on, which is kept after its first reading, and
 * the exact bytes AppendToValueLog writes. Each test has its own profile folder and a fixed time
 * zone, and the kept switch is forgotten before and after it so that one test does not affect the
 * next.
 */
#include "Lib/connection/MeasValMem.h"
#include "Lib/device/ValueLog.h"

#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/testing/ScopedCurrentFolder.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using namespace korqdev;
using plat::testing::ScopedEnv;

class ValueLogTest : public plat::testing::TempDirTest {
protected:
    ValueLogTest()
    {
        // The zone member is already built here, so tzset picks up Berlin time and the expected
        // local times hold on any machine.
        tzset();
        plat::SetProfileKey("Zeb", "ValueLogTest");
        detail::ForgetValueLoggingSwitch();
    }
    ~ValueLogTest() override
    {
        detail::ForgetValueLoggingSwitch();
        plat::SetProfileKey("", "");
        // Members outlive the destructor body, so the old TZ must be put back by hand before tzset
        // reads it.
        zone.reset();
        tzset();
    }

    static MeasValItemTp Item(uint16_t pnu, uint8_t sub, float value, uint16_t ms)
    {
        return {pnu, sub, VkValue(value, VkTime(1741356309, ms))};  // 2025-03-07 14:05:09 UTC
    }

    std::unique_ptr<ScopedEnv> zone = std::make_unique<ScopedEnv>("TZ", "Europe/Berlin");
    ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.File("registry")};
};

TEST_F(ValueLogTest, TheSwitchIsReadOncePerProcess)
{
    EXPECT_FALSE(ValueLoggingOn()) << "off by default";
    ASSERT_TRUE(plat::WriteProfileInt("Settings", "ValueLogging", 1));
    // The call above has kept "off", so the new setting stays unseen until the switch is
    // forgotten.
    EXPECT_FALSE(ValueLoggingOn());

    detail::ForgetValueLoggingSwitch();
    EXPECT_TRUE(ValueLoggingOn());
    ASSERT_TRUE(plat::WriteProfileInt("Settings", "ValueLogging", 0));
    EXPECT_TRUE(ValueLoggingOn());
}

TEST_F(ValueLogTest, AppendsOneLineEachAfterTheHeader)
{
    const plat::testing::ScopedCurrentFolder here(tmp.Path());
    ASSERT_TRUE(AppendToValueLog("COM 2 / 3", Item(400, 0, 230.5f, 0), 1));
    ASSERT_TRUE(AppendToValueLog("COM 2 / 3", Item(1400, 1, 180.25f, 250), 2));
    EXPECT_EQ(plat::testing::TempDir::Read(tmp.File("Values.log")),
              "Address   \tPNU       \tSubIndex  \tRequestNr \tValue     \tTime      \r\n"
              "COM 2 / 3\t400\t0\t1\t230.500000\t07.03.2025 15:05:09\t1741356309\t0\r\n"
              "COM 2 / 3\t1400\t1\t2\t180.250000\t07.03.2025 15:05:09\t1741356309\t250\r\n");

    // A file that already has content gets no header. The request number is printed as signed, so
    // 0xFFFFFFFF becomes -1.
    tmp.Write("Values.log", "kept\r\n");
    ASSERT_TRUE(AppendToValueLog("X", Item(1, 2, -0.5f, 999), 0xFFFFFFFF));
    EXPECT_EQ(plat::testing::TempDir::Read(tmp.File("Values.log")),
              "kept\r\nX\t1\t2\t-1\t-0.500000\t07.03.2025 15:05:09\t1741356309\t999\r\n");
}

}  // namespace
