/*
 * Checks the labelled texts that carry set, start and interval times, from writing and reading
 * them to the telegram they lead to. A time goes out as a label with six numbers in local time;
 * the readers find the label in a memory buffer, scan the numbers and give a time or an error
 * code. An interval is then reduced to whole minutes. The last test runs that chain through a
 * serial connection on a pseudo terminal and compares the bytes sent.
 */
#include "COMM/core/CommResults.h"
#include "COMM/ports/SysSerialPort.h"
#include "Lib/commands/ParameterTexts.h"
#include "Lib/commands/TimeRecord.h"
#include "Lib/connection/KorQDevSerialConnection.h"
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/PtyPair.h"
#include "SIM/recorder/SimTelegram.h"
#include "WVS/memory/GlbMem.h"
#include "MemBytes.h"
#include "DialogScopes.h"

#include <gtest/gtest.h>

#include <thread>

using namespace korqdev;

namespace {

using devtest::Local;

using devtest::FillMem;

// The two texts follow each other without a separator. From 00:30 to 02:00 they span 90 minutes,
// the length the telegram test sends.
const char kIntervalText[] = "TimeToStartIntervall:2000:02:01:00:30:00TimeToStopIntervall:2000:02:01:02:00:00";

}  // namespace

TEST(ParameterTexts, WritesLabelAndLocalTime)
{
    EXPECT_EQ(TimeText(kTimeToStart, Local(2024, 5, 6, 7, 8, 9)), "TimeToStart:2024:05:06:07:08:09");
    EXPECT_EQ(TimeText(kTimeToSet, Local(1999, 12, 31, 23, 59, 0)), "TimeToSet:1999:12:31:23:59:00");
    // What is written reads back.
    CGlbMem buffer;
    // The interval reader needs both texts in one buffer, the start before the stop.
    FillMem(buffer, TimeText(kTimeToStartInterval, Local(2030, 1, 2, 3, 4, 5)) +
                     TimeText(kTimeToStopInterval, Local(2030, 1, 9, 3, 4, 5)));
    std::time_t start = 0, stop = 0;
    ASSERT_EQ(ReadInterval(buffer, start, stop), comm::kOk);
    EXPECT_EQ(start, Local(2030, 1, 2, 3, 4, 5));
    // Seven days of 86400 seconds hold only while local time makes no clock change in between, so
    // the days chosen matter.
    EXPECT_EQ(stop - start, 7 * 86400);
}

// Silent texts as a remote caller may send them: where each must stand, how
// its numbers read, and the code of a text that does not serve.
TEST(ParameterTexts, SilentTextsReadByPositionAndFormat)
{
    // Selects which of the three readers a case runs through.
    enum Kind { kSet, kStart, kInterval };
    struct Case {
        Kind kind;
        std::string text;
        uint32_t result;
        std::time_t time;  // set, start, or interval start
        std::time_t stop;
    };
    const std::time_t t = Local(2024, 5, 6, 7, 8, 9);
    // The readers differ in place and in error code. A set or start text must begin the buffer,
    // while the stop text of an interval may come after other characters but not before the start
    // text. A missing label is kInvalidArgument for a set time and kNoStartTime for the other two;
    // a label that is found but has bad numbers is kInvalidArgument for all three. Impossible
    // times such as month 13, hour 24 or the 29th of February in 2023 are refused, not carried
    // over.
    const Case cases[] = {
        {kSet, "TimeToSet:2024:05:06:07:08:09", comm::kOk, t, 0},
        {kSet, "TimeToSet:2024:5:6:7:8:9 and more", comm::kOk, t, 0},  // %2d takes one digit too
        {kSet, "TimeToSet: 2024: 05: 06: 07: 08: 09", comm::kOk, t, 0},  // %d skips blanks
        {kSet, " TimeToSet:2024:05:06:07:08:09", comm::kInvalidArgument, 0, 0},  // must begin the buffer
        {kSet, "TimeToStart:2024:05:06:07:08:09", comm::kInvalidArgument, 0, 0},
        {kSet, "", comm::kInvalidArgument, 0, 0},
        {kSet, "TimeToSet:2024:05:06:07:08", comm::kInvalidArgument, 0, 0},  // five numbers
        {kSet, "TimeToSet:2024:13:06:07:08:09", comm::kInvalidArgument, 0, 0},
        {kSet, "TimeToSet:2023:02:29:07:08:09", comm::kInvalidArgument, 0, 0},
        {kSet, "TimeToSet:2024:05:06:24:00:00", comm::kInvalidArgument, 0, 0},
        {kSet, "TimeToSet:2024:05:06:07:60:00", comm::kInvalidArgument, 0, 0},
        {kSet, "TimeToSet:20240:05:06:07:08:09", comm::kInvalidArgument, 0, 0},  // %4d stops at "2024"
        {kStart, "TimeToStart:2024:05:06:07:08:09TimeToSet:1999:01:01:00:00:00", comm::kOk, t, 0},
        {kStart, "xTimeToStart:2024:05:06:07:08:09", kNoStartTime, 0, 0},
        {kStart, "", kNoStartTime, 0, 0},
        {kStart, "TimeToStart:2024-05-06 07:08:09", comm::kInvalidArgument, 0, 0},
        {kInterval, kIntervalText, comm::kOk, Local(2000, 2, 1, 0, 30, 0), Local(2000, 2, 1, 2, 0, 0)},
        {kInterval, "TimeToStartIntervall:2000:02:01:00:30:00 xx TimeToStopIntervall:2000:02:01:02:00:00",
         comm::kOk, Local(2000, 2, 1, 0, 30, 0), Local(2000, 2, 1, 2, 0, 0)},
        {kInterval, "TimeToStartIntervall:2000:02:01:00:30:00", kNoStartTime, 0, 0},
        {kInterval, "TimeToStopIntervall:2000:02:01:02:00:00", kNoStartTime, 0, 0},
        {kInterval, "TimeToStopIntervall:2000:02:01:02:00:00TimeToStartIntervall:2000:02:01:00:30:00",
         kNoStartTime, 0, 0},
        {kInterval, "TimeToStartIntervall:2000:02:01:00:30:00TimeToStopIntervall:2000:02:01", comm::kInvalidArgument,
         0, 0},
        {kInterval, "TimeToStartIntervall:x TimeToStopIntervall:2000:02:01:02:00:00", comm::kInvalidArgument, 0, 0},
    };
    for (const Case& c : cases) {
        CGlbMem buffer;
        FillMem(buffer, c.text);
        std::time_t time = 0, stop = 0;
        const uint32_t result = c.kind == kSet     ? ReadSetTime(buffer, time)
                                : c.kind == kStart ? ReadStartTime(buffer, time)
                                                   : ReadInterval(buffer, time, stop);
        EXPECT_EQ(result, c.result) << c.text;
        // The times are compared only after success; what a failed reader leaves in them is not
        // fixed here.
        if (result == comm::kOk) {
            EXPECT_EQ(time, c.time) << c.text;
            EXPECT_EQ(stop, c.stop) << c.text;
        }
    }
}

TEST(ParameterTexts, TheBufferNeedsNoTerminatingZero)
{
    // A buffer that ends inside the numbers, with bytes behind its used size.
    CGlbMem buffer;
    FillMem(buffer, "TimeToSet:2024:05:06:07:08:0912");
    // "TimeToSet:" takes 10 characters and "2024:05:06:07:08:0" another 18. The bytes "912" stay
    // in memory behind the used size, so a reader that ran past it would give 9 seconds instead of
    // 0.
    buffer.SetSize(28);  // ends after the "0" of the seconds
    std::time_t time = 0;
    ASSERT_EQ(ReadSetTime(buffer, time), comm::kOk);
    EXPECT_EQ(time, Local(2024, 5, 6, 7, 8, 0));
    CGlbMem empty;
    // A buffer that was never filled counts as one without a start text.
    EXPECT_EQ(ReadStartTime(empty, time), kNoStartTime);
}

TEST(ParameterTexts, IntervalInWholeMinutes)
{
    // Seconds are cut off, not rounded: 10:00:30 to 10:02:10 is 100 seconds and gives 1 minute,
    // and 59 seconds give 0. A stop before the start is refused even by one second, where plain
    // division would give 0. The last case is INT32_MAX + 1 minutes, one more than the result can
    // hold; its product is formed in 64 bits so that it does not overflow.
    struct Case {
        std::time_t start, stop;
        uint32_t result;
        int32_t minutes;
    } const cases[] = {
        {Local(2024, 5, 6, 10, 0, 30), Local(2024, 5, 6, 10, 2, 10), comm::kOk, 1},
        {Local(2000, 2, 1, 0, 30, 0), Local(2000, 2, 1, 2, 0, 0), comm::kOk, 90},
        {Local(2024, 5, 6, 10, 0, 0), Local(2024, 5, 6, 10, 0, 59), comm::kOk, 0},
        {Local(2024, 5, 6, 10, 0, 1), Local(2024, 5, 6, 10, 0, 0), comm::kInvalidArgument, 0},
        {0, std::time_t(int64_t(INT32_MAX) * 60 + 60), comm::kInvalidArgument, 0},
    };
    for (const Case& c : cases) {
        // A value that no case expects, to show that a failing call leaves the output untouched.
        int32_t minutes = -7;
        EXPECT_EQ(IntervalMinutes(c.start, c.stop, minutes), c.result) << c.start;
        EXPECT_EQ(minutes, c.result == comm::kOk ? c.minutes : -7) << c.start;
    }
}

// The interval text of a silent start-in-interval reaches the recorder at
// address 3 as these bytes.
TEST(ParameterTexts, IntervalTextGoesOutAsTheRecordersStartTelegram)
{
    CGlbMem buffer;
    FillMem(buffer, kIntervalText);
    std::time_t start = 0, stop = 0;
    ASSERT_EQ(ReadInterval(buffer, start, stop), comm::kOk);
    TimeRecord record;
    ASSERT_EQ(MakeTimeRecord(start, record), comm::kOk);
    int32_t minutes = 0;
    ASSERT_EQ(IntervalMinutes(start, stop, minutes), comm::kOk);

    plat::testing::PtyPair pty;
    CSysSerialPort port;
    ASSERT_EQ(port.Init(("PortID=" + pty.SlavePath() + ",Baudrate=115200").c_str()), comm::kOk);
    ASSERT_EQ(port.Open(nullptr), comm::kOk);
    auto* conn = new CKorQDevSerialConnection();
    ASSERT_EQ(conn->Init(&port, 97, 3, -1), comm::kOk);
    port.AddConn(conn);
    DWORD result = 1;
    const DWORD interval = DWORD(minutes);
    // StartMeasuring needs the recorder's answer, which this test has to give itself, so the call
    // runs in its own thread while the main thread plays the recorder.
    std::thread send([&] { result = conn->StartMeasuring(record.StartTime(), &interval); });
    // The 32 bytes are the start and end bytes with 30 characters between them. Near the end stand
    // 01022000 and 003000 for the start, then 00090 for the minutes. The literal is split after
    // \x02 because the hex escape would otherwise take in the digits "03".
    EXPECT_EQ(plat::testing::ReadFor(pty.Master(), 32, 5000), "\x02" "03M600190102200000300000090081\x03");
    plat::testing::WriteAll(pty.Master(), sim::Frame(3, "m60000"));
    // The thread writes result and reads record and interval by reference, so it must end before
    // result is looked at or any of them goes away.
    send.join();
    EXPECT_EQ(result, comm::kOk);
    // The connection works on the port, so it is ended while the port still exists.
    conn->Destroy();
}
