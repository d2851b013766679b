/*
 * Drives the send ring of the window protocols over a socketpair port, with a job that starts
 * writes in consecutive slots and then waits for them as a group. A write fills a slot with a
 * buffer, and collecting it empties the slot again. The port has to be open before the ring is
 * used, and the job has to go before the ring it points to. Connections are made with new and
 * given up through Destroy.
 */
#include "CommTestSupport.h"
#include "SocketPairPort.h"

#include "COMM/core/CommResults.h"
#include "COMM/window/SlWConnection.h"
#include "COMM/window/SlWOverlapped.h"
#include "PLATFORM/testing/FdIo.h"
#include "WVS/memory/GlbMem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace comm;

namespace {

// A job that starts writes in ring order, as the window protocols do.
class RingJob : public CSlWJob {
public:
    RingJob(CPort* port, CSlWOvArray* ring) : CSlWJob(false)
    {
        m_pPort = port;
        m_pRing = ring;
    }

    DWORD Write(int index, const std::string& bytes)
    {
        // With nothing outstanding this write is the oldest, so the job's current index and slot
        // move to it. Later writes leave both alone: after writes at 2, 3 and 4 the current index
        // is still 2.
        if (m_Outstanding == 0) {
            m_CurIndex = index;
            m_pCurSlot = m_pRing->Slot(index);
        }
        // The job does not delete the buffer. It stays with the slot after Send, until the write
        // is collected or the slot is recycled.
        auto* buffer = new CGlbMem;
        buffer->AddTail(DWORD(bytes.size()), bytes.data());
        DWORD sent = 0;
        const DWORD result = m_pRing->Slot(index)->Send(short(index), buffer, sent, 0, 1, 0);
        // Counted whatever Send returned, because a write that finished at once also has to be
        // collected by the wait.
        ++m_Outstanding;
        return result;
    }

    int Outstanding() const { return m_Outstanding; }
    using CJob::RequestCancel;
};

class SlidingWindow : public ::testing::Test {
protected:
    // Returns void because the ASSERT macros leave a function with a plain return.
    void OpenPort(SocketPairPort::Options options = {})
    {
        port = std::make_unique<SocketPairPort>(options);
        ASSERT_EQ(port->Init(nullptr), kOk);
        ASSERT_EQ(port->Open(nullptr), kOk);
    }

    std::unique_ptr<SocketPairPort> port;
};

}  // namespace

TEST_F(SlidingWindow, WritesThatCompleteAtOnceAreCollectedInRingOrder)
{
    OpenPort();
    auto* conn = new CSlWConnection;
    CProtocol* protocol = nullptr;
    ASSERT_EQ(CProtocol::ConstructProtocol(15, port.get(), protocol), kOk);
    ASSERT_EQ(conn->Init(port.get(), protocol, 1, 0, 3, 8192, 8192), kOk);
    CSlWOvArray* ring = conn->Ring();
    ASSERT_EQ(ring->Count(), 3u);
    // Slot wraps its index by the count: 4 % 3 is 1.
    EXPECT_EQ(ring->Slot(4), ring->Slot(1));

    {
        // The inner scope ends the job before Destroy gives up the connection whose ring it uses.
        RingJob job(port.get(), ring);
        // From slot 2 on, so the ring wraps to slots 0 and 1.
        for (int i = 2; i < 5; ++i) {
            EXPECT_EQ(job.Write(i, std::string(1, char('a' + i))), kIoPending) << i;
            // One byte fits into the socket's buffer, so the write is done inside Send although
            // the result reads kIoPending.
            EXPECT_EQ(ring->Slot(i)->SentAtOnce(), 1u);
        }
        EXPECT_TRUE(job.WaitForOutstandingWrites(2000));
        EXPECT_EQ(job.Outstanding(), 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ring->Slot(i)->Buffer(), nullptr) << i;
        // The letters come from 'a' + i for i = 2, 3, 4, written through slots 2, 0 and 1.
        EXPECT_EQ(plat::testing::ReadFor(port->PeerFd(), 3, 2000), "cde");
        EXPECT_TRUE(job.WaitForOutstandingWrites(0));  // nothing outstanding
    }
    EXPECT_EQ(conn->Destroy(), kOk);
}

TEST_F(SlidingWindow, ACancelEndsTheWaitAndTheSlotsKeepTheirBuffers)
{
    SocketPairPort::Options options;
    // With small buffers the 1 MiB write below cannot fit, whatever sizes the system would have
    // chosen.
    options.bufferBytes = 4096;
    OpenPort(options);
    CSlWOvArray ring(port.get(), 2);
    std::atomic<bool> done{false};
    {
        RingJob job(port.get(), &ring);
        // The peer reads nothing, so the big write stays pending.
        EXPECT_EQ(job.Write(0, std::string(1 << 20, 'x')), kIoPending);
        // Nothing sets these fresh events, so their waits are plain pauses. The first gives the
        // main thread time to enter its wait before the cancel.
        std::thread canceller([&] {
            CEvent(false, false).Wait(100);
            job.RequestCancel();
            // The port thread waits on the same event; wake until the job has seen it.
            while (!done) {
                port->TriggerPortEv(0);
                CEvent(false, false).Wait(20);
            }
        });
        EXPECT_FALSE(job.WaitForOutstandingWrites(20000));
        // Set before the join, since the canceller loops until it sees the flag.
        done = true;
        canceller.join();
        // A cancelled wait collects nothing: the write still counts, and its slot keeps the bytes
        // the write may be reading.
        EXPECT_EQ(job.Outstanding(), 1);
        EXPECT_NE(ring.Slot(0)->Buffer(), nullptr);
        // The pending write is cancelled before the job's end recycles the slot it takes its bytes
        // from.
        port->CancelIO();
    }
    // The job is gone: its slots were recycled with their buffers.
    EXPECT_EQ(ring.Slot(0)->Buffer(), nullptr);
}

TEST(SlidingWindowRing, ARingOfNoSlotsHasNoSlot)
{
    // With a count of 0 there is no valid index to wrap to, so even index 0 has to give null, and
    // recycling has nothing to visit.
    CSlWOvArray ring(nullptr, 0);
    for (int i : {0, 1, 7})
        EXPECT_EQ(ring.Slot(i), nullptr) << i;
    ring.RecycleAll(true);
}

namespace {

// A window connection whose own Init runs the window initialisation, as the
// window protocols' connections do.
class SelfInitConnection : public CSlWConnection {
public:
    using CSlWConnection::Init;
    // The using declaration above keeps the longer overload visible, which this override would
    // otherwise hide. The counter shows whether that overload calls back into this one: a single
    // entry is expected.
    DWORD Init(CPort* port, CProtocol* protocol, int deviceAddress, int portAddress) override
    {
        ++inits;
        return CSlWConnection::Init(port, protocol, deviceAddress, portAddress, 4, 8500, 8500);
    }
    int inits = 0;
};

}  // namespace

TEST_F(SlidingWindow, ASubclassInitRunningTheWindowInitMakesItsRingOnce)
{
    OpenPort();
    auto* conn = new SelfInitConnection;
    CProtocol* protocol = nullptr;
    ASSERT_EQ(CProtocol::ConstructProtocol(15, port.get(), protocol), kOk);
    ASSERT_EQ(conn->Init(port.get(), protocol, 1, 0), kOk);
    EXPECT_EQ(conn->inits, 1);
    ASSERT_NE(conn->Ring(), nullptr);
    EXPECT_EQ(conn->Ring()->Count(), 4u);
    EXPECT_EQ(conn->Destroy(), kOk);
}
