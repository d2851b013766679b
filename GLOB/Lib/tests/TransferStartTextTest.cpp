/*
 * Checks the text form of a transfer's start time, written and read back, with the clock and time
 * zone pinned so that results do not depend on the machine. Text that cannot be read yields the
 * current local time and a log entry. The fixture changes process-wide state (TZ, clock, log
 * output) and its destructor undoes it.
 */
#include "Lib/device/TransferStartText.h"

#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/time/Clock.h"
#include "VASKO32/log/Log.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using korqdev::DateTimeText;
using korqdev::LocalDateTime;
using korqdev::ParseTransferStart;

constexpr std::time_t kNow = 1767225600;  // 2026-01-01 00:00:00 UTC, 01:00 in Berlin
const COleDateTime kLocalNow(2026, 1, 1, 1, 0, 0);

class TransferStartTextTest : public plat::testing::TempDirTest {
protected:
    TransferStartTextTest()
    {
        // The zone member has already set TZ when this body runs; tzset makes the C library take
        // it over.
        tzset();
        plat::SetClock([] { return kNow; });
        vasko32::EnableLogOutput(log.c_str());
    }
    ~TransferStartTextTest() override
    {
        vasko32::DisableLogOutput();
        plat::SetClock({});
        // TZ must be restored before tzset, or the library would keep Berlin time for later tests.
        // Members are destroyed only after this body, hence the explicit reset.
        zone.reset();
        tzset();
    }

    // Held by pointer so that the destructor can end it early.
    std::unique_ptr<plat::testing::ScopedEnv> zone =
        std::make_unique<plat::testing::ScopedEnv>("TZ", "Europe/Berlin");
    std::string log = tmp.File("trace.log");
};

TEST_F(TransferStartTextTest, WritesTheFixedFormInLocalTime)
{
    // 14:05:09 UTC is 15:05:09 in Berlin in March, one hour ahead; in July the offset is two
    // hours.
    EXPECT_EQ(DateTimeText(LocalDateTime(1741356309)), "07.03.2025 15:05:09");
    EXPECT_EQ(DateTimeText(LocalDateTime(1751371200)), "01.07.2025 14:00:00") << "summer time";
    // The year is padded to four digits.
    EXPECT_EQ(DateTimeText(COleDateTime(987, 1, 2, 3, 4, 5)), "02.01.0987 03:04:05");
    EXPECT_EQ(ParseTransferStart(DateTimeText(COleDateTime(2025, 12, 31, 23, 59, 59))),
              COleDateTime(2025, 12, 31, 23, 59, 59));
}

TEST_F(TransferStartTextTest, ReadsTheKnownFormsAndTakesNowForAnythingElse)
{
    struct Case {
        const char* text;
        COleDateTime expected;
        bool logged;
    };
    // The dotted form takes single-digit days, months and hours, while the ISO form needs two
    // digits and alone allows a T before the time. Years need four digits, and trailing text such
    // as PM or a fraction spoils the whole text. Empty text also means now, but is not logged.
    const Case cases[] = {
        {"07.03.2025 14:05:09", {2025, 3, 7, 14, 5, 9}, false},
        {"07.03.2025 14:05", {2025, 3, 7, 14, 5, 0}, false},
        {"07.03.2025", {2025, 3, 7, 0, 0, 0}, false},
        {" 7.3.2025 9:05:09\t", {2025, 3, 7, 9, 5, 9}, false},
        {"29.02.2024 00:00:00", {2024, 2, 29, 0, 0, 0}, false},
        {"2025-03-07 14:05:09", {2025, 3, 7, 14, 5, 9}, false},
        {"2025-03-07T14:05:09", {2025, 3, 7, 14, 5, 9}, false},
        {"2025-03-07T14:05", {2025, 3, 7, 14, 5, 0}, false},
        {"2025-03-07", {2025, 3, 7, 0, 0, 0}, false},
        {"", kLocalNow, false},
        {"3/7/2025 2:05:09 PM", kLocalNow, true},
        {"07.03.2025 2:05:09 PM", kLocalNow, true},
        {"29.02.2025 14:05:09", kLocalNow, true},
        {"07.03.2025 24:00:00", kLocalNow, true},
        {"07.03.2025 14:60", kLocalNow, true},
        {"07.03.25 14:05:09", kLocalNow, true},
        {"07.03.2025 14:05:09.5", kLocalNow, true},
        {"07.03.2025T14:05:09", kLocalNow, true},
        {"2025-03-07T", kLocalNow, true},
        {"2025-3-7", kLocalNow, true},
        {"2025-03-07X14:05:09", kLocalNow, true},
        {"Friday, 7 March 2025", kLocalNow, true},
    };
    for (const Case& c : cases) {
        // The log grows from case to case, so only a change across the call tells whether this
        // text was logged.
        const std::string before = plat::testing::TempDir::Read(log);
        EXPECT_EQ(ParseTransferStart(c.text), c.expected) << '"' << c.text << '"';
        const bool logged = plat::testing::TempDir::Read(log) != before;
        EXPECT_EQ(logged, c.logged) << '"' << c.text << '"';
    }
}

}  // namespace
