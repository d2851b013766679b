/*
 * Exercises command dispatch: a target registers handlers by id, OnCmdMsg finds and runs them, and
 * UpdateCmdUI sets an item's state from what the target handles. Target logs the commands that
 * ran, and RecordingCmdUI keeps what the update asked for.
 */
#include "PLATFORM/command/CmdTarget.h"
#include "PLATFORM/command/CmdUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingCmdUI : public CCmdUI {
public:
    using CCmdUI::CCmdUI;
    void Enable(bool on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    void SetText(const std::string& value) override { text = value; }

    // -1 means the setter was never called; Enable stores 0 or 1.
    int enabled = -1;
    int checked = -1;
    std::string text;
};

class Target : public CCmdTarget {
public:
    Target()
    {
        OnCommand(10, [this] { ran.push_back(10); });
        OnCommandRange(20, 22, [this](uint32_t id) { ran.push_back(id); });
        OnUpdateCommandUI(11, [](CCmdUI* ui) { ui->SetCheck(1); });
    }
    std::vector<uint32_t> ran;
};

TEST(CmdTargetTest, CommandsRunTheirHandlersAndProbesRunNothing)
{
    Target target;
    EXPECT_TRUE(target.OnCmdMsg(10, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(target.OnCmdMsg(21, CN_COMMAND, nullptr, nullptr));
    CCmdHandlerInfo probe;
    // With a probe passed, the handler is found but not run, so 22 is missing from the log below.
    EXPECT_TRUE(target.OnCmdMsg(22, CN_COMMAND, nullptr, &probe));
    EXPECT_FALSE(target.OnCmdMsg(23, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(target.ran, (std::vector<uint32_t>{10, 21}));
}

TEST(CmdTargetTest, UpdateByHandlerElseEnabledByCommand)
{
    Target target;
    struct Case {
        uint32_t id;
        int enabled;
        int checked;
    };
    // 11 has an update handler, which sets the check alone; 10 and 20 have commands and get
    // enabled; 99 has neither and gets disabled.
    for (const Case& c : {Case{11, -1, 1}, Case{10, 1, -1}, Case{20, 1, -1}, Case{99, 0, -1}}) {
        RecordingCmdUI item(c.id);
        UpdateCmdUI(target, item);
        EXPECT_EQ(item.enabled, c.enabled) << c.id;
        EXPECT_EQ(item.checked, c.checked) << c.id;
    }
}

}  // namespace
