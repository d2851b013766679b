// The modem manager: its modem list, its maps of line errors, and the result
// lines of a modem.
#include "CommTestSupport.h"
#include "ModemTestSupport.h"

#include "COMM/core/Timing.h"
#include "COMM/ports/TAPIPort.h"
#include "COMM/tapi/ModemConfigUi.h"
#include "COMM/tapi/ModemReplies.h"
#include "COMM/tapi/TAPIApp.h"
#include "COMM/tapi/TAPIResults.h"
#include "PLATFORM/sync/Tick.h"
#include "PLATFORM/testing/DescriptorsTaken.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "WVS/sync/StackCS.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/resource.h>

#include <atomic>
#include <memory>
#include <system_error>
#include <vector>

using namespace comm;
using namespace commtest;

namespace {

// Gives each test a key store in its own temporary directory. The base class is built before the
// member, so tmp exists when its path goes into the variable.
class ModemList : public plat::testing::TempDirTest {
protected:
    plat::testing::ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.Path()};
};

}  // namespace

TEST_F(ModemList, ListsTheKeyStoreEntriesUpToTheFirstGap)
{
    // Entries 0 to 3 follow one another and count even where they cannot be used. Number 4 is
    // missing, so the list ends there with 4 devices and entry 5 is not reached.
    WriteModemKeys(0, "Modem 1", "/dev/ttyUSB0");
    WriteModemKeys(1, "", "/dev/ttyUSB1");      // name missing
    WriteModemKeys(2, "No tty", "");            // not usable
    WriteModemKeys(3, "ISDN adapter", "COM3");
    WriteModemKeys(5, "After the gap", "/dev/ttyS9");
    CTAPIApp app;
    ASSERT_EQ(app.InitApp(), kOk);
    EXPECT_EQ(app.GetNrOfDevs(), 4u);
    struct Case {
        DWORD device;
        DWORD result;
        const char* name;
    };
    // An entry without a name, one without a tty and an index past the list each have their own
    // code, so a caller can tell them apart.
    const Case cases[] = {
        {0, kOk, "Modem 1"},
        {1, kTapiNoDevice, ""},
        {2, kTapiDeviceUnusable, ""},
        {3, kOk, "ISDN adapter"},
        {4, kTapiNoSuchDevice, ""},
    };
    for (const Case& c : cases) {
        // The old text shows that a failed lookup empties the name instead of leaving it as it
        // was.
        std::string name = "stale";
        EXPECT_EQ(app.GetDeviceName(c.device, name), c.result) << c.device;
        EXPECT_EQ(name, c.name) << c.device;
    }
    DWORD device = 99;
    // The result is the position in the key store, with the unusable entries 1 and 2 counted, so
    // it can be passed on as a device number.
    EXPECT_TRUE(app.FindDevice(device, "ISDN adapter"));
    EXPECT_EQ(device, 3u);
    EXPECT_FALSE(app.FindDevice(device, "modem 1"));  // the case counts
    EXPECT_FALSE(app.FindDevice(device, "After the gap"));

    // The list is read once.
    WriteModemKeys(4, "Late", "/dev/ttyS1");
    // Entry 4 has now closed the gap, so a second reading would find 0 to 5 and give 6.
    EXPECT_EQ(app.GetNrOfDevs(), 4u);
}

TEST_F(ModemList, TellsAnISDNLineByItsValueElseByItsName)
{
    WriteModemKeys(0, "Fritz isdn card", "/dev/a");
    WriteModemKeys(1, "Fritz isdn card", "/dev/b", "", 0);
    WriteModemKeys(2, "Analog", "/dev/c", "", 1);
    WriteModemKeys(3, "Analog", "/dev/d");
    CTAPIApp app;
    ASSERT_EQ(app.InitApp(), kOk);
    // Device 0 has no value and is told by "isdn" in its name, in lower case. Devices 1 and 2 have
    // a value that contradicts the name, and the value wins. Device 3 has neither.
    const bool expected[] = {true, false, true, false};
    for (DWORD i = 0; i < 4; ++i)
        EXPECT_EQ(app.ConnectedToISDN(i), expected[i]) << i;
}

TEST_F(ModemList, ConfigurationDialogsNeedARegisteredInterface)
{
    WriteModemKeys(0, "Modem 1", "/dev/ttyUSB0");
    CTAPIApp app;
    // With no interface registered both dialogs fail in the same way, even though device 0 is in
    // the key store.
    EXPECT_EQ(app.ConfigDialog(0, nullptr), kTapiUnknownError);
    EXPECT_EQ(app.ConfigProvider(nullptr), kTapiUnknownError);

    struct Recording : ModemConfigUi {
        // Starts at 99 so that an edit of device 0 differs from no call at all.
        DWORD edited = 99;
        void* owner = nullptr;
        DWORD EditModem(DWORD device, void* o) override
        {
            edited = device;
            owner = o;
            return kOk;
        }
        DWORD EditModems(void*) override { return kOk; }
    } ui;
    RegisterModemConfigUi(&ui);
    int token = 0;
    EXPECT_EQ(app.ConfigDialog(0, &token), kOk);
    EXPECT_EQ(ui.edited, 0u);
    EXPECT_EQ(ui.owner, &token);
    // The list has one entry, so device 1 is refused with the code that LINEERR_BADDEVICEID maps
    // to.
    EXPECT_EQ(app.ConfigDialog(1, &token), 0xC006Cu);
    // The interface is a local object, so its registration has to end before the test returns. The
    // checks above are EXPECTs, which do not leave the test early.
    RegisterModemConfigUi(nullptr);
}

TEST(TAPIApp, AFailedStartIsReturnedByEveryLaterStart)
{
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer runtime opens a pipe to check memory it reports on; with
    // no descriptor left it reports the exception object itself as invalid.
    GTEST_SKIP() << "needs every descriptor taken, which the sanitizer runtime cannot bear";
#endif
    CTAPIApp app;
    DWORD first = 0;
    {
        // No descriptor left for the stop event.
        rlimit saved{};
        // The soft limit is lowered to 256 so that the loop below runs out soon; the saved value
        // is put back at the end of the block.
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        rlimit low = saved;
        low.rlim_cur = 256;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        std::vector<std::unique_ptr<CEvent>> hog;
        // Creating an event takes a descriptor and throws once none is left, which is how this
        // endless loop ends.
        try {
            for (;;)
                hog.push_back(std::make_unique<CEvent>());
        } catch (const std::system_error&) {
        }
        // The result is kept and checked after the block, when descriptors are available again for
        // whatever a failure report needs.
        first = app.InitApp();
        hog.clear();
        ::setrlimit(RLIMIT_NOFILE, &saved);
    }
    EXPECT_EQ(first, kStartEventFailed);
    // Descriptors are free again by now, yet the start fails with the same code: the first result
    // is remembered and not tried anew. The calls below get it too, since they depend on the
    // start.
    EXPECT_EQ(app.InitApp(), kStartEventFailed);
    std::string name;
    EXPECT_EQ(app.GetDeviceName(0, name), kStartEventFailed);
    DWORD line = 0;
    EXPECT_EQ(app.MakeCall(line, 0, "1"), kStartEventFailed);
}

TEST(TAPIApp, MapsLineErrorsAndDisconnectModes)
{
    // The value 0 shares its code with LINEERR_OPERATIONUNAVAIL, so the caller gets an error code
    // even for an error value of 0.
    const std::pair<DWORD, DWORD> errors[] = {
        {LINEERR_BADDEVICEID, 0xC006C},    {LINEERR_CALLUNAVAIL, 0xC0073},   {LINEERR_INCOMPATIBLEAPIVERSION, 0xC006E},
        {LINEERR_INIFILECORRUPT, 0xC0066}, {LINEERR_INVALAPPNAME, 0xC006A},  {LINEERR_INVALCALLHANDLE, 0xC0072},
        {LINEERR_INVALLINEHANDLE, 0xC0071}, {LINEERR_INVALPARAM, 0xC0069},   {LINEERR_NODEVICE, 0xC006B},
        {LINEERR_NODRIVER, 0xC006D},       {LINEERR_NOMEM, 0xC0068},         {LINEERR_OPERATIONFAILED, 0xC0065},
        {LINEERR_RESOURCEUNAVAIL, 0xC006F}, {LINEERR_UNINITIALIZED, 0xC0070}, {LINEERR_REINIT, 0xC0067},
        {LINEERR_OPERATIONUNAVAIL, 0xC0064}, {0, 0xC0064},
    };
    for (const auto& [error, code] : errors)
        EXPECT_EQ(CTAPIApp::TAPIEC(error), code) << std::hex << error;
    const std::pair<DWORD, DWORD> modes[] = {
        {LINEDISCONNECTMODE_NORMAL, 0xC00CD},  {LINEDISCONNECTMODE_BUSY, 0xC00C9},
        {LINEDISCONNECTMODE_NOANSWER, 0xC00CA}, {LINEDISCONNECTMODE_BADADDRESS, 0xC00CB},
        {LINEDISCONNECTMODE_UNAVAIL, 0xC00CE},  {LINEDISCONNECTMODE_NODIALTONE, 0xC00CC},
        {0x2, 0xC00C8},
    };
    for (const auto& [mode, code] : modes)
        EXPECT_EQ(CTAPIApp::DisconnectEC(mode), code) << std::hex << mode;
}

TEST(ModemReplies, ReadsResultLinesAndSkipsEchoAndNoise)
{
    // The bytes mix line ends on purpose: "\r\r\n", "\n\r" and empty lines must not produce
    // results of their own. "CONNECTED" must not pass as CONNECT, while "OK" with a trailing blank
    // still counts.
    const std::string bytes = "ATE0V1Q0\r\r\nOK\r\n\r\nCONNECT 115200/V42\r\nCONNECT\n\rRING\r\n"
                              "NO DIAL TONE\r\nNO DIALTONE\r\nBUSY\r\nNO ANSWER\r\nNO CARRIER\r\nERROR\r\n"
                              "CONNECTED\r\nOK \r\n" + std::string(200, 'x') + "\r\nOK\r\n";
    // Fourteen results are expected. The run of 200 letters has no entry: the overlong line is
    // dropped, and the OK after it is read normally.
    const ModemReply expected[] = {
        ModemReply::Other, ModemReply::Ok, ModemReply::Connect, ModemReply::Connect, ModemReply::Ring,
        ModemReply::NoDialtone, ModemReply::NoDialtone, ModemReply::Busy, ModemReply::NoAnswer,
        ModemReply::NoCarrier, ModemReply::Error, ModemReply::Other, ModemReply::Ok, ModemReply::Ok,
    };
    ModemLineReader reader;
    std::vector<ModemReply> got;
    for (char c : bytes) {
        std::string line;
        // Bytes go in singly, and Take returns true only when one completes a line, so the outcome
        // does not depend on how the bytes were split into reads.
        if (reader.Take(uint8_t(c), line))
            got.push_back(ClassifyModemLine(line));
    }
    EXPECT_EQ(got, std::vector<ModemReply>(std::begin(expected), std::end(expected)));
}

TEST_F(ModemList, ARemovedLineStaysWithItsHolderAndReadsAsBroken)
{
    WriteModemKeys(0, "Fake", "/dev/fake");
    auto fake = std::make_shared<FakeSerialLine>();
    CTAPIApp app;
    // The factory shares ownership of the fake line, so the test can still look at it after the
    // manager has let its own line go.
    app.SetLineFactory([fake] { return ForwardTo(fake); });
    DWORD line = 0;
    ASSERT_EQ(app.MakeCall(line, 0, nullptr), kOk);
    ASSERT_NE(line, 0u);
    DWORD again = line;
    EXPECT_EQ(app.MakeCall(again, 0, nullptr), kTapiNoLine);  // the handle must be free
    Peer modem(fake->PeerFd());
    EXPECT_EQ(modem.Read(9), "ATE0V1Q0\r");
    modem.Write("ATE0V1Q0\r\r\nOK\r\n");

    std::shared_ptr<CTAPILine> held;
    ASSERT_EQ(app.GetLine(line, held), kOk);
    // The release should meet a line that has finished its set-up. The step is read under the
    // record's lock because the manager works on it at the same time.
    EXPECT_TRUE(Eventually([&] {
        CStackCS lock(held->m_CS);
        return held->m_Step == CTAPILine::Step::Wait;
    }));
    // ReleaseLine sets its argument to 0, so the old handle is copied for the calls below.
    const DWORD removed = line;
    EXPECT_EQ(app.ReleaseLine(line), kOk);
    EXPECT_EQ(line, 0u);
    // The holder still waits on a record that lives; the line reads as broken.
    EXPECT_EQ(held->m_Event.Wait(0), WAIT_OBJECT_0);
    TAPILineStateTp state = TLS_Connected;
    DWORD error = 0;
    // For a handle that is gone the call itself succeeds and the error comes back in the last
    // argument. GetFileHandle reports the missing line as its result instead, with -1 as the
    // descriptor.
    EXPECT_EQ(app.GetLineState(removed, state, error), kOk);
    EXPECT_EQ(state, TLS_Idle);
    EXPECT_EQ(error, kTapiInvalLineHandle);
    int handle = 5;
    EXPECT_EQ(app.GetFileHandle(removed, handle), kTapiNoLine);
    EXPECT_EQ(handle, -1);
    DWORD closing = removed;
    state = TLS_Closing;
    // Closing a line that is already gone counts as a success, so an owner can close without
    // asking first. It also zeroes the handle, hence another copy.
    EXPECT_EQ(app.CloseLine(closing, state, true), kOk);
    EXPECT_EQ(closing, 0u);
    EXPECT_EQ(state, TLS_Idle);
}

TEST_F(ModemList, TheFirstErrorOfACallStays)
{
    WriteModemKeys(0, "Fake", "/dev/fake");
    auto fake = std::make_shared<FakeSerialLine>();
    CTAPIApp app;
    app.SetLineFactory([fake] { return ForwardTo(fake); });
    DWORD line = 0;
    ASSERT_EQ(app.MakeCall(line, 0, "99"), kOk);
    Peer modem(fake->PeerFd());
    EXPECT_EQ(modem.Read(9), "ATE0V1Q0\r");
    modem.Write("\r\nOK\r\n");
    EXPECT_EQ(modem.Read(5), "ATD99");
    // Both results arrive in one write, so NO CARRIER may be handled right after BUSY. The error
    // read below must still be that of BUSY.
    modem.Write("\r\nBUSY\r\n\r\nNO CARRIER\r\n");
    TAPILineStateTp state = TLS_Idle;
    DWORD error = 0;
    EXPECT_TRUE(Eventually([&] {
        app.GetLineState(line, state, error);
        return error != 0;
    }));
    EXPECT_EQ(error, kTapiBusy);
    EXPECT_EQ(state, TLS_Opening);  // errors do not change the state; the owner closes
    TAPILineStateTp closed = TLS_Connected;
    EXPECT_EQ(app.CloseLine(line, closed, false), kOk);
    EXPECT_EQ(closed, TLS_Idle);
}

// Out of descriptors, a line whose tty opened cannot be watched: the call
// fails with a code (a port's job must end), the tty is given back, and the
// next call gets it.
TEST_F(ModemList, ALineThatCannotBeWatchedFailsWithACode)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "needs every descriptor taken, which the sanitizer runtime cannot bear";
#endif
    WriteModemKeys(0, "Fake", "/dev/fake");
    auto fake = std::make_shared<FakeSerialLine>();
    CTAPIApp app;
    // Started while descriptors are free. Otherwise the start itself would fail, and its code
    // would hide the line's.
    ASSERT_EQ(app.InitApp(), kOk);
    app.SetLineFactory([fake] { return ForwardTo(fake); });
    DWORD line = 0;
    DWORD result = kOk;
    {
        // Taken only around the call: the checks and the second call below need descriptors again.
        plat::testing::DescriptorsTaken taken;
        ASSERT_TRUE(taken.AllTaken());
        result = app.MakeCall(line, 0, nullptr);
    }
    EXPECT_EQ(result, kTapiResourceUnavail);
    EXPECT_EQ(line, 0u);
    EXPECT_EQ(fake->Fd(), -1) << "the tty was kept";
    // The same manager and the same line factory serve this call, so nothing of the failed one may
    // have been left in use.
    ASSERT_EQ(app.MakeCall(line, 0, nullptr), kOk);
    EXPECT_EQ(Peer(fake->PeerFd()).Read(9), "ATE0V1Q0\r");
    TAPILineStateTp state = TLS_Connected;
    EXPECT_EQ(app.CloseLine(line, state, false), kOk);
}

namespace {

// Atomic because the manager's thread may read the clock while the test changes the offset.
std::atomic<DWORD> s_ticksAhead{0};
DWORD TicksAhead() { return ::GetTickCount() + s_ticksAhead; }

// The library's clock ten minutes ahead of the real one while the object lives.
struct ClockAhead {
    ClockAhead()
    {
        // The offset is set before the source is installed, so the first reading through it is
        // already 600000 ms ahead. The destructor goes the other way round.
        s_ticksAhead = 600000;
        SetTickSource(TicksAhead);
    }
    ~ClockAhead()
    {
        SetTickSource(nullptr);
        s_ticksAhead = 0;
    }
};

}  // namespace

// A test may set the library's clock forward (the server's housekeeping runs
// on it): the modem still has its time to answer the set-up.
TEST_F(ModemList, TheModemHasItsTimeWhenTheLibrarysClockJumps)
{
    WriteModemKeys(0, "Fake", "/dev/fake");
    auto fake = std::make_shared<FakeSerialLine>();
    CTAPIApp app;
    app.SetLineFactory([fake] { return ForwardTo(fake); });
    DWORD line = 0;
    ASSERT_EQ(app.MakeCall(line, 0, nullptr), kOk);
    Peer modem(fake->PeerFd());
    EXPECT_EQ(modem.Read(9), "ATE0V1Q0\r");
    TAPILineStateTp state = TLS_Idle;
    DWORD error = 0;
    {
        // The set-up command went out under the normal clock. From here on, a time limit measured
        // with the library's clock would seem to have run out.
        ClockAhead ahead;
        // Noise wakes the manager, which looks at the set-up's time once it has read it.
        modem.Write("\r\nNOISE\r\n");
        // No unread bytes means that the manager has taken the noise and been woken with the clock
        // ahead, before the modem's OK is sent.
        EXPECT_TRUE(Eventually([&] {
            int unread = 0;
            return ::ioctl(fake->Fd(), FIONREAD, &unread) == 0 && unread == 0;
        }));
        modem.Write("\r\nOK\r\n");
        // Also stops on an error, so that a set-up given up too early shows as a failed check
        // below and not as a long wait.
        EXPECT_TRUE(Eventually([&] {
            app.GetLineState(line, state, error);
            return state == TLS_WaitingForCall || error != 0;
        }));
    }
    EXPECT_EQ(error, kOk);
    EXPECT_EQ(state, TLS_WaitingForCall);
    EXPECT_EQ(app.CloseLine(line, state, false), kOk);
}
