/*
 * Pins the telegrams a device connection sends for its commands, the input it refuses before
 * sending, and its handling of a busy recorder. Most tests run over DeviceLink and compare the
 * request payloads the simulated recorder saw. The last one reads raw bytes from the
 * pseudo-terminal and writes the answers itself, so it also covers framing and checksum.
 */
#include "DeviceLink.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/SysSerialPort.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/DeviceTelegram.h"
#include "Lib/connection/KorQDevSerialConnection.h"
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/PtyPair.h"
#include "SIM/recorder/SimTelegram.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace korqdev;
using devtest::DeviceLink;

namespace {

// The first two bytes are milliseconds, low byte first: 0x2328 is 9000, thus second 9. Minute,
// hour, day, month and year of century follow.
const uint8_t kTime[7] = {0x28, 0x23, 0x05, 0x0E, 0x07, 0x03, 0x19};  // 2025-03-07 14:05:09
// Minute, hour, day, month and year of century; with no seconds in the record, the telegram
// carries 00 for them.
const uint8_t kStart[5] = {30, 0, 1, 2, 0};                           // 2000-02-01 00:30

using TelegramTest = DeviceLink;

}  // namespace

TEST_F(TelegramTest, EachOperationSendsItsPayload)
{
    // The lambdas hold references to these values and the calls take their address, so they must
    // outlive the table.
    const DWORD ninety = 90, widest = 99999;
    struct Case {
        const char* what;
        std::function<DWORD(CKorQDevConnection&)> run;
        std::vector<std::string> payloads;
    } const cases[] = {
        {"restart", [](auto& c) { return c.Restart(); }, {"R00000"}},
        {"clock", [](auto& c) { return c.SetDeviceTime(kTime); }, {"K0001407032025140509"}},
        {"start now", [](auto& c) { return c.StartMeasuring(nullptr, nullptr); }, {"M20000"}},
        {"start at", [](auto& c) { return c.StartMeasuring(kStart, nullptr); }, {"M3001401022000003000"}},
        {"interval", [&](auto& c) { return c.StartMeasuring(kStart, &ninety); }, {"M600190102200000300000090"}},
        {"widest interval", [&](auto& c) { return c.StartMeasuring(kStart, &widest); },
         {"M600190102200000300099999"}},
        {"stop", [](auto& c) { return c.StopMeasuring(false); }, {"M40000"}},
        {"stop and clear", [](auto& c) { return c.StopMeasuring(true); }, {"M40000", "M50000"}},
        {"clear", [](auto& c) { return c.ClearMeasMemory(); }, {"M50000"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.run(*conn), comm::kOk) << c.what;
        // Fetching in each round also moves the mark on, so the next case sees its own requests
        // alone. For the clock, the field 0014 matches the 14 digits from day to second.
        const std::vector<std::string> sent = NewRequests();
        EXPECT_EQ(sent, c.payloads) << c.what;
        for (const std::string& payload : sent)  // the length field counts the bytes that follow
            EXPECT_EQ(std::stoul(payload.substr(2, 4)), payload.size() - 6) << payload;
    }
}

TEST_F(TelegramTest, InvalidRecordsAndIntervalsSendNothing)
{
    const auto with = [](std::initializer_list<uint8_t> bytes) { return std::vector<uint8_t>(bytes); };
    // The telegram carries whole seconds, so 0x251C, which is 9500 ms, cannot be sent. The other
    // two rows set the top bit of the hour and a year beyond 99.
    const std::vector<uint8_t> badTimes[] = {
        with({0x1C, 0x25, 5, 14, 7, 3, 25}),         // 9500 ms
        with({0x28, 0x23, 5, 14 | 0x80, 7, 3, 25}),  // hour flag
        with({0x28, 0x23, 5, 14, 7, 3, 100}),        // year of century 100
    };
    for (const auto& time : badTimes)
        EXPECT_EQ(conn->SetDeviceTime(time.data()), comm::kInvalidArgument);
    const uint8_t flaggedStart[5] = {30, 0x80, 1, 2, 0}, lateStart[5] = {30, 0, 1, 2, 100};
    EXPECT_EQ(conn->StartMeasuring(flaggedStart, nullptr), comm::kInvalidArgument);
    EXPECT_EQ(conn->StartMeasuring(lateStart, nullptr), comm::kInvalidArgument);
    const DWORD minutes = 5, tooLong = 100000, negative = DWORD(-1);
    // An interval needs a start time; without one it is refused even though 5 minutes would fit.
    EXPECT_EQ(conn->StartMeasuring(nullptr, &minutes), comm::kInvalidArgument);
    // Five digits carry the interval: wider ones are refused, not cut.
    EXPECT_EQ(conn->StartMeasuring(kStart, &tooLong), comm::kInvalidArgument);
    EXPECT_EQ(conn->StartMeasuring(kStart, &negative), comm::kInvalidArgument);
    CGlbMem empty;
    CommResTp res;
    EXPECT_EQ(conn->ExchangeTelegram(&empty, &res, 1000), comm::kInvalidArgument);
    // One check at the end covers all the calls above, since nothing fetched the requests in
    // between.
    EXPECT_TRUE(NewRequests().empty());
}

TEST(DeviceTelegram, YearOfCenturyCountsFrom1980)
{
    std::string digits;
    // The limit lies between 79 and 80: 80 gives 1980 and 79 gives 2079. The year stands behind
    // two digits each for day and month, hence substr(4, 4).
    const uint8_t in1980[7] = {0, 0, 0, 0, 1, 1, 80}, in2079[7] = {0, 0, 0, 0, 1, 1, 79};
    ASSERT_TRUE(DeviceTimeDigits(in1980, digits));
    EXPECT_EQ(digits.substr(4, 4), "1980");
    ASSERT_TRUE(DeviceTimeDigits(in2079, digits));
    EXPECT_EQ(digits.substr(4, 4), "2079");
}

TEST_F(TelegramTest, AFailedStopIsReportedAndClearsNothing)
{
    recorder.SetFaults({.busyCommand = "M4"});
    EXPECT_EQ(conn->StopMeasuring(true), comm::kDeviceBusy);
    const std::vector<std::string> sent = NewRequests();
    ASSERT_FALSE(sent.empty());
    // A busy recorder may be asked several times, so the number of telegrams is open and only
    // their content is fixed.
    for (const std::string& payload : sent)
        EXPECT_EQ(payload, "M40000");  // no clear
    recorder.SetFaults({});
    EXPECT_EQ(conn->Restart(), comm::kOk);  // the connection stays usable
}

TEST(PlainDeviceConnection, AnswersNotSupported)
{
    // Plain adds nothing, so the answers below are those of the base class. The null arguments
    // show that it refuses before using them.
    struct Plain : CKorQDevConnection {};
    auto* plain = new Plain;
    CommResTp res;
    DWORD minutes = 1;
    KorQStatus* status = nullptr;
    EXPECT_EQ(plain->Restart(), kNotSupported);
    EXPECT_EQ(plain->ExchangeTelegram(nullptr, &res, 10), kNotSupported);
    EXPECT_EQ(plain->SendFile(1, nullptr, 0, 0, nullptr), kNotSupported);
    EXPECT_EQ(plain->ReceiveFile(1, nullptr, 0, 0, nullptr), kNotSupported);
    EXPECT_EQ(plain->SetDeviceTime(kTime), kNotSupported);
    EXPECT_EQ(plain->StartMeasuring(kStart, &minutes), kNotSupported);
    EXPECT_EQ(plain->StopMeasuring(true), kNotSupported);
    EXPECT_EQ(plain->ClearMeasMemory(), kNotSupported);
    EXPECT_EQ(plain->ReadMeasuredValues(), kNotSupported);
    EXPECT_EQ(plain->GetLastStatus(&status), kNotSupported);
    // With no job to stop and nothing to close, these two succeed where the commands are not
    // supported.
    EXPECT_EQ(plain->StopBackgroundJob(10), comm::kOk);
    EXPECT_EQ(plain->Destroy(), comm::kOk);
}

// The bytes on the line, read on the recorder's side of a pseudo-terminal.
TEST(TelegramBytes, SetDeviceTimeAndStatusReceiveFrameAsTheRecorderExpects)
{
    plat::testing::PtyPair pty;
    CSysSerialPort port;
    ASSERT_EQ(port.Init(("PortID=" + pty.SlavePath() + ",Baudrate=115200").c_str()), comm::kOk);
    ASSERT_EQ(port.Open(nullptr), comm::kOk);
    auto* conn = new CKorQDevSerialConnection();
    ASSERT_EQ(conn->Init(&port, 97, 3, -1), comm::kOk);
    port.AddConn(conn);

    DWORD result = 1;
    // SetDeviceTime waits for its answer, so it runs on a second thread while this one plays the
    // recorder.
    std::thread clock([&] { result = conn->SetDeviceTime(kTime); });
    const std::string frame = plat::testing::ReadFor(pty.Master(), 27, 5000);
    // The frame is 0x02, two address digits, the payload, three checksum digits and 0x03: 1 + 2 +
    // 20 + 3 + 1 = 27 bytes. The checksum sums address and payload modulo 256: here 1129, which
    // leaves 105.
    EXPECT_EQ(frame, "\x02" "03K0001407032025140509105\x03");
    plat::testing::WriteAll(pty.Master(), sim::Frame(3, "k00000"));
    clock.join();
    EXPECT_EQ(result, comm::kOk);

    std::thread status([&] { result = conn->ReceiveFile(4, nullptr, 0, 0, nullptr); });
    // The same sum gives 631 here, which leaves 119. The length field 0003 covers the file type 04
    // and the B.
    EXPECT_EQ(plat::testing::ReadFor(pty.Master(), 16, 5000), "\x02" "03XS000304B119\x03");
    plat::testing::WriteAll(pty.Master(), sim::Frame(3, "xE0000"));  // an empty file
    status.join();
    EXPECT_EQ(result, comm::kOk);
    conn->Destroy();
}
