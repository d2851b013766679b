/*
 * Pins down the 64-bit job handle and the result record that carries one. Handles are built, taken
 * apart byte by byte and compared, and their running sequence number is followed past its wrap.
 * Records are then taken through their cycle: idle after construction, given a handle, ended by
 * SetEndResult or refused by CancelJob, and made idle again by Recycle.
 */
#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/jobs/JobHndl.h"
#include "PLATFORM/sync/Event.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace comm;

TEST(JobHndlTest, LayoutIsObjectTypeZeroSequenceLittleEndian)
{
    JobHndlTp h(0x11223344u, JobHndlTp::kConnection);
    const uint64_t value = h.Value();
    BYTE bytes[8];
    std::memcpy(bytes, &h, 8);
    EXPECT_EQ(bytes[0], 0x44);
    EXPECT_EQ(bytes[3], 0x11);
    EXPECT_EQ(bytes[4], 10);
    EXPECT_EQ(bytes[5], 0);
    // The object id fills bits 0-31, the type 32-47 and the sequence 48-63. With type 10 the value
    // reads 0xSSSS000A11223344, SSSS being the running sequence, which is why it is taken from the
    // handle.
    EXPECT_EQ(uint64_t(h.sequence) << 48 | uint64_t(10) << 32 | 0x11223344u, value);
    EXPECT_EQ(JobHndlTp(value), h);
    EXPECT_TRUE(h == value);
}

TEST(JobHndlTest, EqualObjectAndSequenceWithOtherTypeDiffers)
{
    JobHndlTp a(7, JobHndlTp::kPortOpen);
    JobHndlTp b = a;
    b.type = JobHndlTp::kPortClose;
    EXPECT_NE(a, b);
    EXPECT_NE(a, b.Value());
}

TEST(JobHndlTest, SequenceSkipsZeroWhenItWraps)
{
    WORD previous = JobHndlTp(1, 1).sequence;
    bool wrapped = false;
    // The start is unknown, as other handles may have drawn numbers before. There are 65535
    // non-zero values, so 0x10001 draws pass the wrap from any start.
    for (int i = 0; i < 0x10001; ++i) {
        const WORD next = JobHndlTp(1, 1).sequence;
        ASSERT_NE(next, 0);
        if (next < previous) {
            EXPECT_EQ(previous, 0xFFFF);
            EXPECT_EQ(next, 1);
            wrapped = true;
        }
        previous = next;
    }
    EXPECT_TRUE(wrapped);
}

TEST(CommResTest, FreshAndRecycledRecordsAreIdle)
{
    CEvent event(true, true);
    DWORD word = 77;
    CommResTp res(&event, &word, 5);
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
    EXPECT_EQ(word, kStatusNone);
    EXPECT_EQ(res.m_EndResult, kNotDone);
    EXPECT_EQ(res.m_Value, 5u);

    res.m_Reply.AddTail(3, "abc");
    res.m_Text = "x";
    res.SetEndResult(9);
    // SetEndResult has fired the event, so Recycle must reset it too; otherwise a wait for the
    // next job would return at once.
    res.Recycle(6);
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
    EXPECT_EQ(res.m_EndResult, kNotDone);
    EXPECT_EQ(res.m_Reply.GetSize(), 0u);
    EXPECT_TRUE(res.m_Text.empty());
    EXPECT_EQ(res.m_Value, 6u);
}

TEST(CommResTest, ResultIsReadableWhenTheEventFires)
{
    for (int round = 0; round < 200; ++round) {
        CEvent event(false, true);
        DWORD word = 0;
        CommResTp res(&event, &word);
        res.SetJobHndl(JobHndlTp(3, JobHndlTp::kConnection));
        std::thread ender([&] { res.SetEndResult(0x1234 + round); });
        ASSERT_EQ(event.Wait(5000), WAIT_OBJECT_0);
        // Read before the join, while the other thread may still be inside SetEndResult: the
        // result must be stored and the handle cleared before the event is set. The caller's word
        // is checked only after the join.
        EXPECT_EQ(res.m_EndResult, DWORD(0x1234 + round));
        EXPECT_TRUE(res.JobHndl().IsEmpty());
        ender.join();
        EXPECT_EQ(word, kStatusNone);
    }
}

TEST(CommResTest, EndWithoutEventOrCallerWordOnlyStoresTheResult)
{
    CommResTp res;
    res.SetJobHndl(JobHndlTp(3, JobHndlTp::kConnection));
    res.SetEndResult(42);
    EXPECT_EQ(res.m_EndResult, 42u);
    EXPECT_TRUE(res.JobHndl().IsEmpty());
}

TEST(CommResTest, CancelOfNoJobIllegalTypeOrGoneObjectTouchesNothing)
{
    struct Case {
        uint64_t handle;
        const char* what;
    };
    const Case cases[] = {
        {0, "fresh or finished record"},
        {JobHndlTp(5, JobHndlTp::kDataTransfer).Value(), "data transfer is never cancellable"},
        {JobHndlTp(5, 99).Value(), "illegal type"},
        {JobHndlTp(0xFFFFFFF0u, JobHndlTp::kConnection).Value(), "connection id that is gone"},
        {JobHndlTp(0xFFFFFFF0u, JobHndlTp::kPortOpen).Value(), "port id that is gone"},
        {JobHndlTp(0xFFFFFFF0u, JobHndlTp::kRemoteCall).Value(), "redirector id that is gone"},
    };
    for (const Case& c : cases) {
        CommResTp res(nullptr, nullptr, 8);
        res.SetJobHndl(JobHndlTp(c.handle));
        // A refused cancel must not end the record, so the result and the handle have to stay as
        // they were.
        EXPECT_EQ(res.CancelJob(), kCannotCancel) << c.what;
        EXPECT_EQ(res.m_EndResult, kNotDone) << c.what;
        EXPECT_EQ(res.JobHndl().Value(), c.handle) << c.what;
    }
}
