// The Profibus auto mode: collecting posted records, reporting them, and the
// connection's hand-over, alone and behind the DP port's optimised mode.
#include "PBLink.h"

#include "COMM/connections/AutoMode.h"
#include "COMM/core/CommResults.h"
#include "Lib/connection/KorQAutoMode.h"
#include "Lib/connection/MeasValMem.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/testing/TimeScale.h"
#include "VASKO32/time/VkTime.h"
#include "VASKO32/update/RbUpdateReceiver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

using devtest::PBLink;

namespace {

// A connection without a port, with an attached Profibus auto mode.
struct Detached {
    // `EXPECT` is used because the fatal `ASSERT` macros can't stand in a constructor, so a
    // failure here is reported but the test goes on.
    Detached() { EXPECT_EQ(conn->ActivateAutoMode(am, true), comm::kOk); }
    ~Detached() { conn->Destroy(); }

    // Must stay declared before `am`, whose initialiser uses it; members are initialised in order
    // of declaration.
    CKorQDevPBConnection* conn = new CKorQDevPBConnection();
    CKorQPBAutoMode* am = new CKorQPBAutoMode(conn);
};

// Notes the record count at every report and takes nothing.
class ReportCounter : public RbUpdateReceiver {
public:
    ReportCounter(CKorQDevConnection* conn, CKorQAutoMode* am)
        : RbUpdateReceiver(conn->GetUpdateSender(), 0), m_am(am)
    {
    }
    // Detaches while the members still exist, so no report can reach a half-destroyed receiver. In
    // the test it is declared after the connection and therefore goes first.
    ~ReportCounter() override { Detach(); }
    void OnUpdateReceived(int code) override
    {
        EXPECT_EQ(code, 0);
        counts.push_back(m_am->GetRecordCount());
    }
    std::vector<int> counts;

private:
    CKorQAutoMode* m_am;
};

TEST(PBAutoMode, CollectsPostedRecordsAndReportsThem)
{
    Detached d;
    ReportCounter reports(d.conn, d.am);
    // Two records of 13 bytes each. The first starts with 0x0192, low byte first, which is PNU
    // 402.
    BYTE records[26] = {0x92, 0x01};
    // An empty post is no event: receivers hear nothing of it.
    d.am->PostMeasuredValues(records, 0);
    EXPECT_TRUE(reports.counts.empty());
    d.am->PostMeasuredValues(records, sizeof records);
    EXPECT_EQ(d.am->GetRecordCount(), 2);
    // One post gives one report however many records it holds, and the count is already updated
    // when the report arrives.
    EXPECT_EQ(reports.counts, std::vector<int>{2});

    void* handle = nullptr;
    DWORD size = 0;
    // Taking empties the collection: 2 * 13 = 26 bytes come out, the count drops to 0, and a
    // second take fails and sets the size to 0.
    ASSERT_TRUE(d.am->TakeRecords(&handle, &size));
    CGlbMem taken(handle, size);
    EXPECT_EQ(taken.GetSize(), 26u);
    EXPECT_EQ(d.am->GetRecordCount(), 0);
    EXPECT_FALSE(d.am->TakeRecords(&handle, &size));
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(d.am->IsDestroyable());
}

TEST(PBAutoMode, HandOverWithAndWithoutAnAutoMode)
{
    auto* bare = new CKorQDevPBConnection();
    CMeasValMem* out = reinterpret_cast<CMeasValMem*>(&bare);  // anything but null
    // Without an auto mode the hand-over succeeds but must write null to `out`; the non-null start
    // value shows that it was really written.
    EXPECT_EQ(bare->GetMeasValMem(&out), comm::kOk);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(bare->ReadMeasuredValues(), comm::kOk);
    bare->Destroy();

    Detached d;
    // The explicit length of 13 is needed because the record contains zero bytes, at which a plain
    // string literal would end.
    const std::string record("\x92\x01\x00\x00\x00\x48\x42\x15\xFD\xCA\x67\xFA\x00", 13);
    d.am->PostMeasuredValues(reinterpret_cast<BYTE*>(const_cast<char*>(record.data())), 13);
    ASSERT_EQ(d.conn->GetMeasValMem(&out), comm::kOk);
    // The caller owns the memory object it is handed and has to delete it.
    std::unique_ptr<CMeasValMem> memory(out);
    ASSERT_NE(memory, nullptr);
    int index = 0;
    MeasValItemTp item;
    ASSERT_TRUE(memory->GetNextValue(index, item));
    EXPECT_EQ(item.pnu, 402);
    EXPECT_EQ(d.am->GetRecordCount(), 0);
}

// Every value that reaches it, by PNU and time, from the port thread's
// receiver and from hand-overs of the test's thread.
class Collector : public RbUpdateReceiver {
public:
    Collector(CKorQDevConnection* conn, size_t expected)
        : RbUpdateReceiver(conn->GetUpdateSender(), 0), m_conn(conn), m_expected(expected)
    {
    }
    ~Collector() override { Detach(); }

    void OnUpdateReceived(int) override { HandOver(); }
    // Runs on the port thread through the report and on the test's thread directly. The values are
    // fetched before the collector's own lock is taken, so that lock is never held during a call
    // into the connection.
    void HandOver()
    {
        CMeasValMem* out = nullptr;
        ASSERT_EQ(m_conn->GetMeasValMem(&out), comm::kOk);
        std::unique_ptr<CMeasValMem> memory(out);
        int index = 0;
        MeasValItemTp item;
        std::lock_guard guard(m_lock);
        while (memory && memory->GetNextValue(index, item)) {
            // Each channel has one value a minute, so PNU and second identify a record; a key that
            // is already in the set means it was delivered twice.
            const auto key = std::make_pair(item.pnu, item.value.GetTimestamp().GetStdTimeSec());
            m_duplicates += m_keys.insert(key).second ? 0 : 1;
            if (m_values.empty())
                m_first = item;
            m_values.push_back(item.value.GetValue());
        }
        // Counts duplicates too, so the event only says that enough values came. The test checks
        // the duplicates separately.
        if (m_values.size() >= m_expected)
            all.SetEvent();
    }
    size_t Count()
    {
        std::lock_guard guard(m_lock);
        return m_values.size();
    }
    int Duplicates()
    {
        std::lock_guard guard(m_lock);
        return m_duplicates;
    }
    MeasValItemTp First()
    {
        std::lock_guard guard(m_lock);
        return m_first;
    }
    CEvent all{false, true};

private:
    CKorQDevConnection* m_conn;
    size_t m_expected;
    std::mutex m_lock;
    std::set<std::pair<uint16_t, uint32_t>> m_keys;
    std::vector<float> m_values;
    MeasValItemTp m_first;
    int m_duplicates = 0;
};

TEST(PBAutoMode, PortThreadPostsAndHandOversDeliverEveryRecordOnce)
{
    // 128 input bytes: nine values per reply.
    PBLink link({0x2B, 0x5F, 0x5F, 0x5F, 0x5F}, "ReadWriteDevices=5,KorQAMIdleDelay=20");
    // Has to come before the transfer is enabled, as device jobs are refused while the auto mode
    // transfers.
    ASSERT_EQ(link.conn->StartMeasuring(nullptr, nullptr), comm::kOk);
    constexpr int kMinutes = 150;  // two channels: two records a minute
    // Attached before the transfer starts, so the first report finds its receiver. It expects 2 *
    // 150 = 300 values.
    Collector collector(link.conn, 2 * kMinutes);
    auto* am = new CKorQPBAutoMode(link.conn);
    ASSERT_EQ(link.conn->ActivateAutoMode(am, true), comm::kOk);
    ASSERT_EQ(am->EnableTransfer(OptProfibusDP), comm::kOk);

    // Recording and taking on this thread while the port thread posts makes the two hand-over
    // paths compete for the same records.
    for (int i = 0; i < kMinutes; ++i) {
        link.recorder.Record(1);
        collector.HandOver();
    }
    const auto deadline = std::chrono::steady_clock::now() + plat::testing::Scaled(std::chrono::seconds(30));
    // Wakes every 5 ms to take what is waiting, and gives up at the deadline so that a lost record
    // fails the count below instead of hanging the test.
    while (collector.all.Wait(5) != WAIT_OBJECT_0 && std::chrono::steady_clock::now() < deadline)
        collector.HandOver();

    CEvent stopped(false, true);
    // `kStatusBusy` means that the stop is still under way, so only the event tells that the
    // transfer has ended. The event must live until then.
    const DWORD stop = am->DisableTransfer(&stopped);
    ASSERT_TRUE(stop == comm::kOk || stop == comm::kStatusBusy) << stop;
    ASSERT_EQ(stopped.Wait(DWORD(plat::testing::ScaledMs(10000))), WAIT_OBJECT_0);
    // Together with the next check this proves exactly-once delivery: a lost record makes the
    // count fall short of 300, a repeated one shows up as a duplicate.
    EXPECT_EQ(collector.Count(), size_t(2 * kMinutes));
    EXPECT_EQ(collector.Duplicates(), 0);
    EXPECT_GT(link.face.ValueReplies(), 0u);
    // The recorder's first value: channel 402, minute 0 of its clock (1999-01-01 00:00 UTC).
    const MeasValItemTp first = collector.First();
    EXPECT_EQ(first.pnu, 402);
    EXPECT_FLOAT_EQ(first.value.GetValue(), 0.0f);
    EXPECT_EQ(first.value.GetTimestamp().GetStdTimeSec(), VkTime(1999, 1, 1, 0, 0, 0, 0).GetStdTimeSec());
}

}  // namespace
