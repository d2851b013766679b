// The DP port's optimised auto mode against recorder slaves of the simulated
// board: requests, decoded records, pauses and the stop.
#include "ProfiBusDPFixture.h"

#include "COMM/connections/AutoMode.h"
#include "COMM/core/Timing.h"
#include "COMM/ports/ProfiBusResults.h"
#include "COMM/ports/ProfiBusValueReply.h"
#include "COMM/ports/ProfiBusWaits.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace comm;
using namespace commtest;

namespace {

// Collects the records the port posts.
class ValueAutoMode : public CAutoMode {
public:
    explicit ValueAutoMode(CConnection* conn) : CAutoMode(conn) {}
    // Runs in the port's call, stores the bytes and wakes the test. A post made with m_AMCS held
    // is counted and not reported here, so the test can check the count after the stop.
    void PostMeasuredValues(BYTE* data, DWORD length) override
    {
        // The receiver of a post takes other locks before this one: the
        // port must post without holding it.
        bool lockFree = false;
        // A try from the calling thread would prove nothing if the lock lets its holder in again,
        // so a second thread makes it and gives the lock straight back.
        std::thread probe([&] {
            if ((lockFree = m_AMCS.TryLock()))
                m_AMCS.Unlock();
        });
        probe.join();
        std::lock_guard guard(m_lock);
        m_records.append(reinterpret_cast<char*>(data), length);
        ++m_posts;
        m_lockedPosts += lockFree ? 0 : 1;
        // Set after the record and the counts are stored, so a woken test finds them in place.
        posted.SetEvent();
    }
    int LockedPosts()
    {
        std::lock_guard guard(m_lock);
        return m_lockedPosts;
    }
    std::string Records()
    {
        std::lock_guard guard(m_lock);
        return m_records;
    }
    int Posts()
    {
        std::lock_guard guard(m_lock);
        return m_posts;
    }
    // Each successful wait uses up the signal, which lets RecordTimes wait for one post per queued
    // value.
    CEvent posted{false, false};

private:
    std::mutex m_lock;
    std::string m_records;
    int m_posts = 0;
    int m_lockedPosts = 0;
};

// Records the requests a slave is sent and when; the board's own
// measured-value service answers them unless a reply is given.
struct RequestLog {
    std::mutex lock;
    std::vector<std::string> requests;
    std::vector<DWORD> times;
    std::string reply;  // status byte and payload; empty: the board answers

    // Called by the simulated board with the log as context. It returns the payload length, or -1
    // to pass the request on to the board's own service.
    static long Answer(void* context, const uint8_t* request, size_t length, uint8_t* status, uint8_t* payload,
                       size_t room)
    {
        auto* self = static_cast<RequestLog*>(context);
        std::lock_guard guard(self->lock);
        self->requests.emplace_back(reinterpret_cast<const char*>(request), length);
        // Stored under the same lock as the request, so times[i] belongs to requests[i].
        self->times.push_back(Millis());
        if (self->reply.empty())
            return -1;
        *status = uint8_t(self->reply[0]);
        // The first byte of reply is the status, so the payload is one byte shorter, cut to the
        // room given: 28 bytes make a status and 27 of payload.
        const size_t n = std::min(room, self->reply.size() - 1);
        std::copy(self->reply.begin() + 1, self->reply.begin() + 1 + long(n), payload);
        return long(n);
    }
    size_t Count()
    {
        std::lock_guard guard(lock);
        return requests.size();
    }
};

class DPOptMode : public DPPort {
protected:
    ValueAutoMode* Start(CProfiBusDPPort* port, uint8_t slave, RequestLog& log)
    {
        // Installed before the transfer is enabled, so the first request is logged too. The board
        // keeps a plain pointer to the log, so a test has to stop the transfer before its log goes
        // out of scope.
        sim.set_recorder(1, slave, &RequestLog::Answer, &log);
        TestConnection* conn = Connect(port, slave);
        auto* am = new ValueAutoMode(conn);
        EXPECT_EQ(conn->ActivateAutoMode(am, true), kOk);
        EXPECT_EQ(am->EnableTransfer(OptProfibusDP), kOk);
        return am;
    }
    static void Stop(ValueAutoMode* am)
    {
        CEvent done(false, true);
        // The stop may be complete on return (kOk) or still running (kStatusBusy); in both cases
        // the event must be set in the end.
        const DWORD result = am->DisableTransfer(&done);
        ASSERT_TRUE(result == kOk || result == kStatusBusy) << result;
        EXPECT_EQ(done.Wait(10000), WAIT_OBJECT_0) << "the stop did not complete";
        EXPECT_EQ(am->GetState(), CAutoMode::kStopped);
    }
    void QueueValue(uint8_t slave, const std::string& entry)
    {
        // No length is passed, so the entry has to be a whole value of 12 bytes.
        sim.queue_value(1, slave, reinterpret_cast<const uint8_t*>(entry.data()));
    }
};

TEST_F(DPOptMode, DecodesRepliesPausesWithoutValuesAndStops)
{
    CProfiBusDPPort* port = OpenPort("ReadWriteDevices=5,KorQAMIdleDelay=500");
    sim.SetInput(kRecorder, ByteString({5}));  // the slave's last counter
    sim.set_value_header(1, kRecorder, 0x0C, 0x03, 0x18);
    // The entry is little-endian: after the three leading bytes come the float 0x42C80000 (100.0),
    // 0x2710 = 10000 ms within the minute, minute 30, hour 14 and day 12. Month and year come from
    // the header set above.
    QueueValue(kRecorder, ByteString({0x0A, 0x00, 0x01, 0x00, 0x00, 0xC8, 0x42, 0x10, 0x27, 0x1E, 0x0E, 0x0C}));
    RequestLog log;
    ValueAutoMode* am = Start(port, kRecorder, log);

    ASSERT_EQ(am->posted.Wait(10000), WAIT_OBJECT_0);
    // 100.0f at 2024-03-12 14:30:10 UTC, 10000 ms within the minute.
    EXPECT_EQ(am->Records(), ByteString({0x0A, 0x00, 0x01, 0x00, 0x00, 0xC8, 0x42, 0xF2, 0x66, 0xF0, 0x65, 0x00, 0x00}));
    // The next reply has no values: the one after waits out the idle delay.
    ASSERT_TRUE(WaitUntil([&] { return log.Count() >= 3; }));
    {
        std::lock_guard guard(log.lock);
        // The first request counts on from the 5 in the slave's input, hence 6.
        EXPECT_EQ(log.requests[0], ByteString({0x06, 0x04, 0x20, 0, 0, 0, 0, 0}));
        EXPECT_EQ(log.requests[1][0], 0x07);
        // The reply to the second request was empty, so the third must wait out the 500 ms; the
        // bound leaves 10 ms for timer granularity.
        EXPECT_GE(log.times[2] - log.times[1], 490u);
    }
    EXPECT_FALSE(port->PortIdle());  // busy while a slave's transfer runs
    Stop(am);
    // At least three requests but one value: empty replies post nothing.
    EXPECT_EQ(am->Posts(), 1);
    EXPECT_EQ(am->LockedPosts(), 0);
    EXPECT_TRUE(port->PortIdle());
}

TEST_F(DPOptMode, CounterSkipsZero)
{
    CProfiBusDPPort* port = OpenPort("ReadWriteDevices=5");
    // The counter goes on from 254 to 255 and then wraps to 1.
    sim.SetInput(kRecorder, ByteString({254}));
    sim.set_value_header(1, kRecorder, 1, 1, 24);
    // The recorder's 24 input bytes hold a 12-byte header and one entry, so three values fill
    // three replies and none of those comes back empty.
    for (int i = 1; i <= 3; ++i)
        QueueValue(kRecorder, ByteString({i, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    RequestLog log;
    ValueAutoMode* am = Start(port, kRecorder, log);
    ASSERT_TRUE(WaitUntil([&] { return log.Count() >= 4; }));
    Stop(am);
    // Taken after the stop, because Answer needs the same lock and would be held up while the
    // transfer still runs.
    std::lock_guard guard(log.lock);
    std::string counters;
    for (size_t i = 0; i < 4; ++i)
        counters.push_back(log.requests[i][0]);
    EXPECT_EQ(counters, ByteString({255, 1, 2, 3}));
}

TEST_F(DPOptMode, RecordTimes)
{
    // Two whole entries fit: 12 + 2 x 12 input bytes.
    sim.AddSlave(6, {0x27, 0x5F, 0x13});
    CProfiBusDPPort* port = OpenPort("ReadWriteDevices=6");
    // An entry carries a day but no month. The header's month applies, except that under a header
    // of the 1st a later day belongs to the month before: day 31 under 1 January 2024 is 31
    // December 2023, 1704009605, while under 2 January it stays in January.
    const struct {
        uint8_t headerDay, headerMonth, entryDay;
        uint32_t seconds;  // at 08:00:05, 5123 ms within the minute
    } cases[] = {
        {1, 1, 31, 1704009605},   // last day under the 1st: December of the year before
        {1, 1, 1, 1704096005},
        {2, 1, 31, 1706688005},   // not the 1st: the header's month
        {1, 4, 28, 1711612805},   // 28th under April 1st: March
    };
    RequestLog log;
    sim.SetInput(6, ByteString({1}));
    ValueAutoMode* am = nullptr;
    for (const auto& c : cases) {
        sim.set_value_header(1, 6, c.headerDay, c.headerMonth, 24);
        // 0x03, 0x14 is 0x1403 = 5123 ms: five seconds go into the time stamp and the remaining
        // 123 into the record's last two bytes.
        QueueValue(6, ByteString({7, 0, 2, 0x11, 0x22, 0x33, 0x44, 0x03, 0x14, 0, 8, c.entryDay}));
        // Started once, after the first header and value are in place; the later cases feed the
        // running transfer.
        if (!am)
            am = Start(port, 6, log);
        ASSERT_EQ(am->posted.Wait(10000), WAIT_OBJECT_0);
        // Each post brings one record of 13 bytes, so the newest starts after 13 for each earlier
        // post.
        const std::string record = am->Records().substr(13 * (am->Posts() - 1));
        ASSERT_EQ(record.size(), 13u);
        uint32_t seconds = 0;
        // The seconds are stored low byte first in bytes 7 to 10, so they are put together from
        // the top down.
        for (int i = 3; i >= 0; --i)
            seconds = seconds << 8 | uint8_t(record[7 + i]);
        EXPECT_EQ(seconds, c.seconds) << int(c.headerDay) << "." << int(c.headerMonth) << " " << int(c.entryDay);
        EXPECT_EQ(record.substr(11), ByteString({123, 0}));
        EXPECT_EQ(record.substr(0, 7), ByteString({7, 0, 2, 0x11, 0x22, 0x33, 0x44}));
    }
    Stop(am);
}

TEST_F(DPOptMode, ReadsOnlyEntriesWhollyInsideTheReply)
{
    // 30 input bytes: one entry and half of another.
    sim.AddSlave(6, {0x27, 0x5D, 0x11});
    CProfiBusDPPort* port = OpenPort("ReadWriteDevices=6");
    RequestLog log;
    // A status byte and 27 of payload. With the three bytes that precede the payload in the input
    // they fill the 30: header 12, one entry 12, and 6 of the second entry, which must not be
    // decoded.
    log.reply = ByteString({0, 0, 0, 0, 0, 0, 0, 12, 3, 24}) +
                ByteString({0x0A, 0x00, 0x01, 0x00, 0x00, 0xC8, 0x42, 0x10, 0x27, 0x1E, 0x0E, 0x0C}) +
                ByteString({0x0B, 0x00, 0x01, 0x00, 0x00, 0x80});
    ValueAutoMode* am = Start(port, 6, log);
    ASSERT_EQ(am->posted.Wait(10000), WAIT_OBJECT_0);
    Stop(am);
    // One record per reply.
    EXPECT_EQ(am->Records().size(), 13u * am->Posts());
}

TEST_F(DPOptMode, BoardGoneEndsThePass)
{
    sim.AddSlave(6, kRecorderConfig);
    CProfiBusDPPort* port = OpenPort("ReadWriteDevices=5 6");
    RequestLog log5, log6;
    sim.fail(SIMDP_OUT_SLV, 139, -1);
    ValueAutoMode* first = Start(port, kRecorder, log5);
    ValueAutoMode* second = Start(port, 6, log6);
    // Five failed output calls cover several passes, so slave 6 had more than one chance to be
    // read by mistake.
    ASSERT_TRUE(WaitUntil([&] { return sim.calls(SIMDP_OUT_SLV) >= 5; }));
    // Slave 5's failed request ends every pass before slave 6 is read.
    EXPECT_EQ(sim.in_reads(1, 6), 0u);
    sim.fail(SIMDP_OUT_SLV, 0, 0);
    Stop(first);
    Stop(second);
}

TEST_F(DPOptMode, StopCompletesWhileTheSlaveIsGone)
{
    // A process-wide wait, lowered for this test and put back at its end.
    const DWORD offlineReset = ProfiBusWaits().offlineResetMs.exchange(50);
    CProfiBusDPPort* port = OpenPort("ReadWriteDevices=5");
    // The first request stays unanswered, and then the slave leaves data exchange.
    sim.hold_replies(1, kRecorder, 1);
    RequestLog log;
    ValueAutoMode* am = Start(port, kRecorder, log);
    // The slave must leave while its request is under way, so the state changes after the first
    // output call has been seen.
    ASSERT_TRUE(WaitUntil([&] { return sim.calls(SIMDP_OUT_SLV) >= 1; }));
    sim.set_state(1, kRecorder, 1, 0);
    Stop(am);
    EXPECT_EQ(am->Posts(), 0);
    ProfiBusWaits().offlineResetMs = offlineReset;
}

TEST(DPValueReply, DecodesOnlyWholeEntriesInBounds)
{
    // Header: 1 January 1980; entries: id 1..n, 1 s past midnight of the 1st.
    auto reply = [](int entries, int length) {
        // Built large enough for its whole entries and cut to length at the end, which is how an
        // entry short of one byte comes about: reply(1, 23) loses the last of 24.
        std::string r(size_t(std::max(length, 12 + 12 * entries)), '\0');
        r[9] = 1;
        r[10] = 1;
        // The year has two digits: 80 stands for 1980, while the 24 in the tests above stands for
        // 2024.
        r[11] = 80;
        for (int k = 0; k < entries; ++k) {
            std::string entry = ByteString({k + 1, 0, 0, 0, 0, 0, 0, 0xE8, 0x03, 0, 0, 1});
            r.replace(size_t(12 + 12 * k), 12, entry);
        }
        return r.substr(0, size_t(length));
    };
    // Whole entries behind the 12-byte header count until one has id 0. In 255 bytes there is room
    // for (255 - 12) / 12 = 20. The last row holds 25 whole entries, but decoding stops at 21.
    const struct {
        const char* what;
        std::string bytes;
        int records;
    } cases[] = {
        {"one entry", reply(1, 24), 1},
        {"entry cut short", reply(1, 23), 0},
        {"header only", reply(0, 12), 0},
        {"shorter than the header", reply(0, 5), 0},
        {"second entry has id 0", reply(1, 36), 1},
        {"the whole data area", reply(20, 255), 20},
        {"more than fits in 255 bytes", reply(25, 12 + 12 * 25), 21},
    };
    for (const auto& c : cases) {
        // The records buffer has room for kMaxValueRecords, so the decoder's own limit is what
        // keeps the longest reply inside it.
        BYTE records[kMaxValueRecords * kValueRecordSize] = {};
        EXPECT_EQ(DecodeValueReply(reinterpret_cast<const BYTE*>(c.bytes.data()), int(c.bytes.size()), records),
                  c.records)
            << c.what;
    }
    BYTE records[kMaxValueRecords * kValueRecordSize] = {};
    const std::string first = reply(1, 24);
    // 1 January 1980 at one second past midnight is 315532801, or 0x12CEA601, seen low byte first
    // in the record below.
    ASSERT_EQ(DecodeValueReply(reinterpret_cast<const BYTE*>(first.data()), 24, records), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(records), 13),
              ByteString({1, 0, 0, 0, 0, 0, 0, 0x01, 0xA6, 0xCE, 0x12, 0, 0}));
}

// The port's wait after a pass, from one slave's record.
struct FinalizeProbe : CProfiBusDPPort {
    using CProfiBusDPPort::KorQA_Finalize;
    using CProfiBusDPPort::KorQAMStateTp;
};

// Far from 0 on purpose of the table: a 0 in sentAt or pauseUntil means none, and now - 50 or now
// + 300 must not come out as that.
DWORD FrozenClock() { return 1000000; }

TEST(DPOptModeWaits, FinalizeChoosesTheWait)
{
    // A stopped clock: the table's waits are exact however loaded the machine.
    comm::SetTickSource(FrozenClock);
    const DWORD now = Now();
    // Finalize may lower the wait it is given but not raise it. A request in flight gives 10 ms
    // without an average; otherwise the wait follows the average less the time already gone, kept
    // within 0 and 100, so 20 on average after 50 gives 0 and 400 gives 100. A record not
    // initialised or a slave not online gives 1000, whatever is in flight.
    const struct {
        const char* what;
        bool initialised;
        int sentAgo;     // -1: no request in flight
        DWORD average;
        DWORD pauseLeft; // 0: no pause
        bool notOnline;
        DWORD waitIn, waitOut;
    } cases[] = {
        {"in flight, average unknown", true, 1, 0, 0, false, 500, 10},
        {"in flight, reply due in 25 ms", true, 0, 30, 0, false, 500, 25},
        {"overdue reply is read at once", true, 50, 20, 0, false, 500, 0},
        {"reply due later than 100 ms", true, 1, 400, 0, false, 500, 100},
        {"pause", true, -1, 0, 300, false, 500, 300},
        {"pause over", true, -1, 0, DWORD(-20), false, 500, 0},
        {"a smaller wait stays", true, 1, 0, 0, false, 0, 0},
        {"nothing to wait for", true, -1, 0, 0, false, 500, 500},
        {"not initialised", false, 1, 0, 0, false, 5000, 1000},
        {"slave not online", true, 1, 0, 0, true, 5000, 1000},
    };
    FinalizeProbe port;
    for (const auto& c : cases) {
        // A fresh record for each case, so nothing carries over from the one before.
        FinalizeProbe::KorQAMStateTp record;
        record.initialised = c.initialised;
        record.sentAt = c.sentAgo < 0 ? 0 : now - DWORD(c.sentAgo);
        record.averageMs = c.average;
        // The sum wraps as unsigned: a pauseLeft of DWORD(-20) gives now - 20, a pause that ended
        // 20 ms ago.
        record.pauseUntil = c.pauseLeft ? now + c.pauseLeft : 0;
        DWORD wait = c.waitIn;
        port.KorQA_Finalize(record, wait, c.notOnline);
        EXPECT_EQ(wait, c.waitOut) << c.what;
    }
    // The tick source is shared by the process, so the real clock has to return before other tests
    // measure time.
    comm::SetTickSource(nullptr);
}

}  // namespace
