// A device job waited for on the GUI thread, against the simulated recorder
// on a pseudo-terminal that has fallen silent.

#include "COMM/core/CommResults.h"
#include "Lib/connection/KorQDevSerialConnection.h"
#include "Lib/tests/DeviceLink.h"
#include "Lib/transfer/TransferProgress.h"
#include "Lib/ui/entry/KorQDevUi.h"
#include "PLATFORM/files/MemFile.h"
#include "PLATFORM/sync/Thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace devtest;

namespace {

constexpr int kStatusFile = 4;
// Far beyond the bound the test asserts.
constexpr DWORD kReplyTimeoutMs = 30000;

// Cancelled once the GUI thread has served the work posted before the transfer.
class CancelledOncePostedWorkRan : public CTransferProgress {
public:
    CancelledOncePostedWorkRan()
    {
        QMetaObject::invokeMethod(&m_context, [this] { m_ran = true; }, Qt::QueuedConnection);
    }
    void SetRange(uint32_t, uint32_t) override {}
    void SetPos(uint32_t) override {}
    bool IsCanceled() override { return m_ran; }

private:
    QObject m_context;  // a call still queued when it goes is dropped
    bool m_ran = false;
};

class DeviceJobWait : public DeviceLink {
protected:
    DeviceJobWait()
    {
        plat::SetGuiThread();
        InitKorQDevUi();
        conn->SetReplyTimeoutMs(kReplyTimeoutMs);
    }
};

}  // namespace

// The job's wait serves the thread's posted work, and the transfer's cancel
// ends the job there with 0x10018 instead of after its time-out.
TEST_F(DeviceJobWait, TheProgressCancelEndsAJobWaitingOnASilentRecorder)
{
    recorder.SetFaults({.silent = true});
    CancelledOncePostedWorkRan progress;
    CMemFile file;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(conn->ReceiveFile(kStatusFile, &file, 0, 0, &progress), comm::kJobCancelled);
    EXPECT_LT(clock.elapsed(), 2000);
}
