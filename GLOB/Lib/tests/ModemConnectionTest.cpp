/*
 * Runs modem connections against a simulated modem and checks who holds its single line, when it
 * is dialled and when it is hung up. Configurations made by Make share one port, and Open either
 * dials, takes over the running call or is refused. The tests read the outcome from the port's
 * active connection, the number of dial commands and the status lines, while the timer stands in
 * for the ticks of the automatic transfer. The modem waits are shared by the whole process, so the
 * fixture shortens them and sets longer ones again at its end.
 */
#include "ConnCfgFixture.h"

#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "COMM/tapi/ModemWaits.h"
#include "Lib/conncfg/DataTransferInfo.h"
#include "Lib/conncfg/ModemConnectionCfg.h"
#include "Lib/connection/KorQDevConnection.h"
#include "PLATFORM/sync/Event.h"
#include "SIM/modem/ModemOnPty.h"
#include "SIM/recorder/SimRecorder.h"

#include <algorithm>
#include <memory>
#include <thread>

using cfgtest::kModemLine;

namespace {

// Expected both from a transfer run that finds another device's call on the line and from an Open
// that cannot take the line over.
constexpr DWORD kModemBusy = 0x40011;

// Two devices reached over the one modem line: numbers 100 and 200 answer
// with a recorder each.
class ModemCfg : public cfgtest::ConnCfgTest {
protected:
    ModemCfg()
    {
        comm::ModemWaitsTp& w = comm::ModemWaits();
        w.dialMs = 5000;
        w.dtrDropMs = 50;
        w.hangUpReplyMs = 300;
        w.guardMs = 400;
        for (const char* number : {"100", "200"})
            modem.Modem().AddNumber(number, {sim::CallOutcome::Recorder, 0,
                                             std::make_shared<sim::SimRecorder>(sim::RecorderConfig{})});
        // The numbers and the port mapping have to be in place before the first configuration is
        // made, since Make already asks for its connection.
        MapCom(cfgtest::kModemCom, modem.SlavePath());
        first = Make("100", 3);
    }
    ~ModemCfg() override
    {
        // Deleted before the longer waits return, so a hang-up caused by the deletion would still
        // be quick. The modem is a member and outlives this body.
        for (CModemConnectionCfg* cfg : made)
            Delete(cfg);
        comm::ModemWaitsTp& w = comm::ModemWaits();
        w.dialMs = 60000;
        w.dtrDropMs = 1000;
        w.hangUpReplyMs = 1000;
        w.guardMs = 1000;
    }

    CModemConnectionCfg* Make(const std::string& phone, int address)
    {
        auto* cfg = static_cast<CModemConnectionCfg*>(manager->GetConnectionCfg(ConnTypeModem));
        cfg->m_LineName = kModemLine;
        cfg->m_PhoneNr = phone;
        cfg->SetAddress(address);
        // Asked for only after line, number and address are set. The configuration then goes into
        // the list from which the destructor deletes it.
        EXPECT_NE(cfg->GetConnection(), nullptr);
        made.push_back(cfg);
        return cfg;
    }
    size_t Dials()
    {
        const std::vector<std::string> commands = modem.Modem().Commands();
        // Dial commands begin with "D". rfind with position 0 can match only at the very start, so
        // a "D" further on in a command does not count.
        return size_t(std::count_if(commands.begin(), commands.end(),
                                    [](const std::string& c) { return c.rfind("D", 0) == 0; }));
    }
    // Asks the first configuration's port, which answers for every device because they all share
    // that port.
    CConnection* Active() { return first->GetPort()->GetActiveConnection(); }

    sim::ModemOnPty modem{50};
    std::vector<CModemConnectionCfg*> made;
    CModemConnectionCfg* first = nullptr;
};

}  // namespace

TEST_F(ModemCfg, SameNumberTakesTheCallOverWithoutDialling)
{
    // The same number with another address: both recorder addresses are reached through one call.
    CModemConnectionCfg* second = Make("100", 4);
    EXPECT_EQ(second->GetPort(), first->GetPort());
    ASSERT_EQ(first->Open(), comm::kOk);
    EXPECT_EQ(Active(), first->GetConnection());
    ASSERT_EQ(second->Open(), comm::kOk);
    EXPECT_EQ(Active(), second->GetConnection());
    EXPECT_EQ(Dials(), 1u);
    // There is no "abgebaut" line for address 3, as the call changes hands without being closed.
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"Verbindung zum Ger\xE4t Modem 1 / 100 / 3 aufgebaut.",
                                                       "Verbindung zum Ger\xE4t Modem 1 / 100 / 4 aufgebaut."}));
    // The call now belongs to the second device, so its Close shuts the shared port for the first
    // one too.
    EXPECT_EQ(second->Close(), comm::kOk);
    EXPECT_FALSE(first->GetPort()->IsOpen());
}

TEST_F(ModemCfg, AnotherNumberClosesTheFirstDeviceAndDials)
{
    CModemConnectionCfg* second = Make("200", 4);
    ASSERT_EQ(first->Open(), comm::kOk);
    ASSERT_EQ(second->Open(), comm::kOk);
    EXPECT_EQ(Active(), second->GetConnection());
    EXPECT_EQ(Dials(), 2u);
    // The order matters: the first device is reported closed before the second is reported open,
    // as the one line cannot carry two calls.
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"Verbindung zum Ger\xE4t Modem 1 / 100 / 3 aufgebaut.",
                                                       "Verbindung zum Ger\xE4t Modem 1 / 100 / 3 abgebaut.",
                                                       "Verbindung zum Ger\xE4t Modem 1 / 200 / 4 aufgebaut."}));
}

TEST_F(ModemCfg, AutomaticTransferFindsTheLineBusy)
{
    CModemConnectionCfg* second = Make("200", 4);
    ASSERT_EQ(first->Open(), comm::kOk);
    cfgtest::FakeDevice device;
    DataTransferInfo info;
    // A start time already reached makes the first run due at once, so no timer tick is needed.
    info.Start = COleDateTime(2026, 6, 1, 11, 0, 0);
    info.Interval = 15;
    ASSERT_EQ(second->StartAutoTransfer(&device, info), comm::kOk);
    ASSERT_TRUE(second->WaitForTransferThread(20000));
    // Starting the transfer succeeded; the busy line shows only in the result of the run. Unlike
    // Open, a run does not push another device off the line, and it ends before any login.
    EXPECT_EQ(second->LastTransferResult(), kModemBusy);
    EXPECT_EQ(Active(), first->GetConnection());  // the first keeps the line
    EXPECT_EQ(Dials(), 1u);
    EXPECT_EQ(device.logins, 0);
    EXPECT_EQ(second->StopAutoTransfer(), comm::kOk);
    // Stopping the second device's transfer must not hang up a call that belongs to the first.
    EXPECT_EQ(Active(), first->GetConnection());
}

TEST_F(ModemCfg, LineHeldWithoutItsHolderIsBusy)
{
    CModemConnectionCfg* second = Make("200", 4);
    ASSERT_EQ(first->Open(), comm::kOk);
    // Active without saying whose: the line cannot be taken over.
    first->GetConnection()->SetActiveInformation(true, nullptr);
    // Another number would normally make the holder close first, as in the test with two numbers.
    // Here no holder is named who could be asked, so Open gives up without dialling.
    EXPECT_EQ(second->Open(), kModemBusy);
    EXPECT_EQ(Active(), first->GetConnection());
    EXPECT_EQ(Dials(), 1u);
    const std::vector<std::string> lines = StatusLines();
    ASSERT_EQ(lines.size(), 3u);
    // The literal is split because a hex escape takes in every hex digit that follows, and the two
    // letters "ff" would become part of it.
    EXPECT_EQ(lines[1], "Fehler beim \xD6" "ffnen der Verbindung zum Ger\xE4t Modem 1 / 200 / 4.");
}

TEST_F(ModemCfg, CheckLineHangsUpAnIdleLine)
{
    ASSERT_EQ(first->Open(), comm::kOk);
    first->CheckLine();
    EXPECT_FALSE(first->GetPort()->IsOpen());
    EXPECT_FALSE(modem.Modem().Online());
}

// A command between two of its jobs holds the device's turn and leaves the
// port idle: a tick before the due time keeps the line; once the turn is
// given back, the next one hangs up.
TEST_F(ModemCfg, CheckLineKeepsTheLineWhileTheDevicesTurnIsHeld)
{
    cfgtest::FakeDevice device;
    DataTransferInfo info;
    info.Start = COleDateTime(2026, 6, 1, 23, 0, 0);  // later than the clock: the ticks only look at the line
    info.Interval = 15;
    ASSERT_EQ(first->StartAutoTransfer(&device, info), comm::kOk);
    // Both cases matter: a check that lets the holding thread in again would find the turn free
    // when the tick comes on that same thread.
    for (const bool onThisThread : {true, false}) {
        SCOPED_TRACE(onThisThread ? "held on this thread" : "held on another thread");
        // Needed in each round, because the round before ended with the line hung up.
        ASSERT_EQ(first->Open(), comm::kOk);
        CEvent held(false, true), give(false, true);
        std::thread holder;
        if (onThisThread) {
            ASSERT_TRUE(device.Turn().Take(0));
        } else {
            holder = std::thread([&] {
                // Taken and given back on the same thread, with the tick in between.
                device.Turn().Take(0);
                held.SetEvent();
                give.Wait(20000);
                device.Turn().Give();
            });
            // Without this wait the tick could come before the other thread has the turn, and the
            // line would rightly be hung up.
            ASSERT_EQ(held.Wait(20000), WAIT_OBJECT_0);
        }
        ASSERT_TRUE(timer->Fire());
        EXPECT_TRUE(first->GetPort()->IsOpen());
        if (onThisThread) {
            device.Turn().Give();
        } else {
            give.SetEvent();
            // After the join the turn has certainly been given back, so the next tick must find
            // the device free.
            holder.join();
        }
        ASSERT_TRUE(timer->Fire());
        EXPECT_FALSE(first->GetPort()->IsOpen());
    }
    EXPECT_EQ(first->StopAutoTransfer(), comm::kOk);
}
