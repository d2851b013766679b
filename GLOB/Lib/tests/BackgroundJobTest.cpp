/*
 * Tests the job that fetches stored records from a simulated recorder in the background. The
 * fixture starts a measurement and records into it; each test then starts the job and waits on its
 * end event, while a receiver takes the values over after each block. The receiver's callback lets
 * a test act at an exact block, for instance to start a second job or to stop the running one.
 */
#include "DeviceLink.h"

#include "COMM/core/CommResults.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/MeasValMem.h"
#include "PLATFORM/testing/TimeScale.h"
#include "VASKO32/update/RbUpdateReceiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>

using namespace korqdev;
using devtest::DeviceLink;

namespace {

// Takes the values over on every report, as the device does, on the
// reporting thread; calls back after each report.
class ValueTaker : public RbUpdateReceiver {
public:
    ValueTaker(CKorQDevConnection* conn, std::function<void(ValueTaker&)> afterEach = {})
        : RbUpdateReceiver(conn->GetUpdateSender(), 0), m_conn(conn), m_afterEach(std::move(afterEach))
    {
    }
    // Detaches before the members go, since a report on another thread would still use them.
    ~ValueTaker() override { Detach(); }

    void OnUpdateReceived(int code) override
    {
        EXPECT_EQ(code, 0);
        CMeasValMem* taken = nullptr;
        ASSERT_EQ(m_conn->GetMeasValMem(&taken), comm::kOk);
        // The caller owns the memory it is handed, so it is released even when the callback is
        // skipped.
        std::unique_ptr<CMeasValMem> memory(taken);
        int index = 0;
        MeasValItemTp item;
        {
            std::lock_guard guard(m_lock);
            while (memory->GetNextValue(index, item))
                m_pnus.push_back(item.pnu);
            ++m_reports;
        }
        // Called after the lock is released: the callbacks ask Reports(), which takes the same
        // mutex, and a std::mutex locked twice by one thread would deadlock.
        if (m_afterEach)
            m_afterEach(*this);
    }
    size_t Values()
    {
        std::lock_guard guard(m_lock);
        return m_pnus.size();
    }
    int Reports()
    {
        std::lock_guard guard(m_lock);
        return m_reports;
    }

private:
    CKorQDevConnection* m_conn;
    std::function<void(ValueTaker&)> m_afterEach;
    std::mutex m_lock;
    std::vector<uint16_t> m_pnus;
    int m_reports = 0;
};

class BackgroundJob : public DeviceLink {
protected:
    explicit BackgroundJob(sim::RecorderFaults faults = {}) : DeviceLink(devtest::RecorderAt3(), faults)
    {
        EXPECT_EQ(conn->StartMeasuring(nullptr, nullptr), comm::kOk);
        // A block holds up to 18 records: eleven full ones make 198 and the twelfth brings the
        // last 2.
        recorder.Record(100);  // 200 records in 12 blocks
    }

    // A manual-reset event, initially not signalled: it stays set after a wait, so it must be
    // reset before it can show the end of another job.
    CEvent ended{false, true};
    DWORD result = 0xFFFFFFFF;
};

class SlowRecorder : public BackgroundJob {
protected:
    // The delay on each answer keeps the job busy long enough for a stop of 1 ms to run out.
    SlowRecorder() : BackgroundJob({.answerDelayMs = 200}) {}
};

}  // namespace

TEST_F(BackgroundJob, DeliversRecordsBlockByBlockAndRunsOnce)
{
    DWORD second = 0;
    ValueTaker taker(conn, [&](ValueTaker& t) {
        // Starting from within the first report guarantees that the first job is still running.
        if (t.Reports() == 1)
            second = conn->StartBackgroundJob(&ended, &result);
    });
    ASSERT_EQ(conn->StartBackgroundJob(&ended, &result), comm::kOk);
    ASSERT_EQ(ended.Wait(20000), WAIT_OBJECT_0);
    EXPECT_EQ(result, comm::kOk);
    EXPECT_EQ(second, kJobRunning);
    EXPECT_EQ(taker.Values(), 200u);
    EXPECT_EQ(taker.Reports(), 12);
    EXPECT_EQ(recorder.StoredRecords(), 0u);

    // A second job after the first keeps the first caller's event and word.
    recorder.Record(1);
    ended.ResetEvent();
    CEvent other(false, true);
    DWORD otherWord = 0;
    ASSERT_EQ(conn->StartBackgroundJob(&other, &otherWord), comm::kOk);
    ASSERT_EQ(ended.Wait(20000), WAIT_OBJECT_0);
    // Record(1) adds two records, so the total goes from 200 to 202.
    EXPECT_EQ(taker.Values(), 202u);
    EXPECT_EQ(other.Wait(0), WAIT_TIMEOUT);
}

TEST_F(BackgroundJob, AStopMidFileAbortsAndKeepsTheRecordsDelivered)
{
    ValueTaker taker(conn, [&](ValueTaker& t) {
        // The wake comes from inside the second report, so the job ends after exactly two blocks.
        if (t.Reports() == 2)
            conn->WakeBackgroundJob();
    });
    NewRequests();
    ASSERT_EQ(conn->StartBackgroundJob(&ended, &result), comm::kOk);
    ASSERT_EQ(ended.Wait(20000), WAIT_OBJECT_0);
    EXPECT_EQ(result, comm::kJobCancelled);
    EXPECT_EQ(taker.Values(), 36u);  // two blocks of 18 records
    EXPECT_EQ(NewRequests().back(), "XA000200");
    EXPECT_EQ(conn->Restart(), comm::kOk);  // the connection stays usable
}

TEST_F(BackgroundJob, ReadMeasuredValuesFillsTheBufferOnTheCallersThread)
{
    ASSERT_EQ(conn->ReadMeasuredValues(), comm::kOk);
    void* handle = nullptr;
    DWORD size = 0;
    ASSERT_EQ(conn->GetMeasValBuffer(&handle, &size), comm::kOk);
    CMeasValMem owned(handle, size);
    // Each of the 200 values takes 12 bytes, 2400 in all.
    EXPECT_EQ(size, 200u * 12u);
    CMeasValMem* empty = nullptr;
    // The first fetch took the whole buffer over, so a second one succeeds but holds no values.
    ASSERT_EQ(conn->GetMeasValMem(&empty), comm::kOk);
    std::unique_ptr<CMeasValMem> emptied(empty);
    int index = 0;
    MeasValItemTp item;
    EXPECT_FALSE(emptied->GetNextValue(index, item));
}

TEST_F(SlowRecorder, AStopThatTimesOutSaysSoAndALaterOneWaits)
{
    ASSERT_EQ(conn->StartBackgroundJob(&ended, &result), comm::kOk);
    EXPECT_EQ(conn->StopBackgroundJob(1), kJobDidNotEnd);
    // The first stop has already asked the job to end; this one gives it the time to do so.
    EXPECT_EQ(conn->StopBackgroundJob(20000), comm::kOk);
    EXPECT_EQ(ended.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(result, comm::kJobCancelled);
    EXPECT_EQ(conn->StopBackgroundJob(1), comm::kOk);  // none runs
}

// Destroying the connection ends the job first (clean under AddressSanitizer).
TEST_F(SlowRecorder, DestroyEndsARunningJobFirst)
{
    ValueTaker taker(conn);
    ASSERT_EQ(conn->StartBackgroundJob(&ended, &result), comm::kOk);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(conn->Destroy(), comm::kOk);
    // The connection is gone after Destroy, so the fixture's pointer must not be used again.
    conn = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - started, plat::testing::Scaled(std::chrono::seconds(10)));
    EXPECT_EQ(ended.Wait(0), WAIT_OBJECT_0);
    // Which code an interrupted job gets is left open; it must just not report success.
    EXPECT_NE(result, comm::kOk);
}
