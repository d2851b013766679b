// Waits for a device's turn on the GUI thread, whose windows are served
// meanwhile, beside waits on other threads.

#include "Lib/connection/DeviceTurn.h"
#include "Lib/ui/entry/KorQDevUi.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/sync/Thread.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Far beyond every bound the tests assert.
constexpr uint32_t kHoldMs = 10000;

// Another thread holds the turn from its start until it is told to give it
// back, or kHoldMs passed.
class Holder {
public:
    explicit Holder(DeviceTurn& turn) : m_turn(turn)
    {
        m_thread = std::thread([this] {
            m_turn.Take(0);
            m_held.SetEvent();
            m_give.Wait(kHoldMs);
            m_turn.Give();
        });
        m_held.Wait(kHoldMs);
    }
    ~Holder()
    {
        Give();
        m_thread.join();
    }
    void Give() { m_give.SetEvent(); }

private:
    DeviceTurn& m_turn;
    CEvent m_held{false, true};
    CEvent m_give{false, true};
    std::thread m_thread;
};

class DeviceTurnWait : public ::testing::Test {
protected:
    DeviceTurnWait()
    {
        plat::SetGuiThread();
        InitKorQDevUi();
    }

    DeviceTurn turn;
};

}  // namespace

// A worker waits beside the GUI thread; when the holder gives, either may
// get the turn, and the GUI thread's wait goes on until it gets it (a wait
// that took the other's signal used to read as the end of the program).
TEST_F(DeviceTurnWait, TheGuiThreadGetsTheTurnAfterAWorkerThatWaitedBesideIt)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::atomic<bool> workerHeld{false};
        std::thread worker;
        {
            Holder holder(turn);
            worker = std::thread([&] {
                if (!turn.Take(DeviceTurn::kWaitMs)) return;
                workerHeld = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                turn.Give();
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the worker waits
            holder.Give();
            EXPECT_TRUE(turn.Take(DeviceTurn::kWaitMs));
        }
        turn.Give();
        worker.join();
        EXPECT_TRUE(workerHeld);
    }
}

// The GUI thread's wait ends at its bound also while nothing arrives.
TEST_F(DeviceTurnWait, TheGuiThreadsWaitEndsAtItsBound)
{
    Holder holder(turn);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(turn.Take(300));
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_LT(clock.elapsed(), 3000);
}

// The program ends: a wait on the GUI thread and a scope's wait on a worker
// end at once without the turn, and so does every later one.
TEST_F(DeviceTurnWait, TheEndOfTheProgramEndsEveryWaitForTheTurn)
{
    {
        Holder holder(turn);
        CEvent workerEnded(false, true);
        std::atomic<bool> workerGot{true};
        std::thread worker([&] {
            const DeviceTurn::Scope scope(turn);
            workerGot = scope.Got();
            workerEnded.SetEvent();
        });
        std::thread ender([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // both wait
            turn.EndWaits();
        });
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(turn.Take(DeviceTurn::kWaitMs));
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_EQ(workerEnded.Wait(3000), WAIT_OBJECT_0);
        EXPECT_FALSE(workerGot);
        ender.join();
        worker.join();
    }
    EXPECT_FALSE(turn.Held());
    EXPECT_FALSE(turn.Take(0));
}

// Two devices on one line: while one holds its turn, the other's take waits
// for the line and gives its own turn back when it gives up, and the end of
// the program ends that wait; a holder gives back the line it took, whatever
// line the device has been told of since.
TEST_F(DeviceTurnWait, DevicesOnOneLineTakeTurnsOnIt)
{
    DeviceTurn other;
    const auto line = std::make_shared<DeviceTurn>();
    turn.SetLine(line);
    other.SetLine(line);
    {
        Holder holder(turn);
        EXPECT_TRUE(line->Held());
        EXPECT_FALSE(other.Take(300));
        EXPECT_FALSE(other.Held());
    }
    EXPECT_FALSE(line->Held());
    ASSERT_TRUE(other.Take(DeviceTurn::kWaitMs));
    EXPECT_TRUE(line->Held());
    other.SetLine(nullptr);
    other.Give();
    EXPECT_FALSE(line->Held());

    other.SetLine(line);
    Holder holder(turn);
    CEvent ended(false, true);
    std::atomic<bool> got{true};
    std::thread worker([&] {
        const DeviceTurn::Scope scope(other);
        got = scope.Got();
        ended.SetEvent();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // it waits for the line
    other.EndWaits();
    EXPECT_EQ(ended.Wait(3000), WAIT_OBJECT_0);
    worker.join();
    EXPECT_FALSE(got);
    EXPECT_FALSE(other.Held());
}
