// The GUI thread's wait on another thread's event: a wait without input
// shows the wait cursor for as long as it lasts, nested waits in balance.
#include "PLATFORM/dialogs/WaitCursor.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/sync/GuiWait.h"
#include "PLATFORM/sync/Thread.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

class GuiWaitCursor : public ::testing::Test {
protected:
    GuiWaitCursor()
    {
        plat::SetGuiThread();
        before = plat::SetWaitCursorHandler([this](bool shown) { trail += shown ? "+" : "-"; });
    }
    ~GuiWaitCursor() override
    {
        plat::SetWaitCursorHandler(before);
        plat::SetGuiWaitHandler({});
    }

    std::string trail;  // "+" a cursor begins, "-" it ends, "w" a wait runs
    plat::WaitCursorHandler before;
    CEvent event{false, false};
};

TEST_F(GuiWaitCursor, AWaitWithoutInputShowsItForItsLengthNestedOnesInBalance)
{
    struct Case {
        bool withInput;
        bool nested;  // the wait serves work that waits again
        const char* trail;
    } const cases[] = {
        {false, false, "+w-"},
        {true, false, "w"},  // a progress window of the operation is its sign of work
        {false, true, "+w+w--"},
        {true, true, "w+w-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.withInput ? "input" : "no input") + (c.nested ? ", nested" : ""));
        trail.clear();
        bool inner = false;
        plat::SetGuiWaitHandler([&](CEvent& waited, const std::function<bool()>&, bool, uint32_t) {
            trail += "w";
            if (c.nested && !inner) {
                inner = true;
                CEvent other(true, true);
                plat::WaitServingGui(other, {}, false);
            }
            return waited.Wait(0) == WAIT_OBJECT_0;
        });
        event.SetEvent();
        EXPECT_TRUE(plat::WaitServingGui(event, {}, c.withInput));
        EXPECT_EQ(trail, c.trail);
    }
}

// Off the GUI thread a wait serves nothing and shows nothing; it keeps its bound.
TEST_F(GuiWaitCursor, OffTheGuiThreadItBlocksWithinItsBound)
{
    plat::SetGuiWaitHandler([&](CEvent&, const std::function<bool()>&, bool, uint32_t) {
        trail += "w";
        return true;
    });
    bool waited = true;
    std::thread other([&] { waited = plat::WaitServingGui(event, {}, false, 10); });
    other.join();
    EXPECT_FALSE(waited);
    EXPECT_EQ(trail, "");
}

}  // namespace
