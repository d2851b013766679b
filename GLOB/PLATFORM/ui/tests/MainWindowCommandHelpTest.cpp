/*
 * Binds recording callbacks for main window commands and help requests, then checks that calls
 * arrive with their arguments while bound and leave the record unchanged after an empty function
 * is set.
 */
#include "PLATFORM/ui/help/Help.h"
#include "PLATFORM/ui/window/MainWindowCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

TEST(MainWindowCommand, ReachesTheBoundHandlerUntilUnbound)
{
    std::vector<int> seen;
    plat::SetMainWindowCommandHandler([&](int id) { seen.push_back(id); });
    plat::SendMainWindowCommand(3001);
    plat::SendMainWindowCommand(3002);
    // The bound lambda holds a reference to the local seen, so it must be unbound before the test
    // returns.
    plat::SetMainWindowCommandHandler({});
    plat::SendMainWindowCommand(3001);
    EXPECT_EQ(seen, (std::vector<int>{3001, 3002}));
}

TEST(Help, BoundViewerGetsFileAndIdAndTheDefaultOnlyLogs)
{
    std::vector<std::pair<std::string, uint32_t>> seen;
    plat::SetHelpHandler([&](const std::string& file, uint32_t id) { seen.emplace_back(file, id); });
    plat::ShowHelp("geraet.hlp", 3000);
    plat::SetHelpHandler({});
    plat::ShowHelp("geraet.hlp", 3001);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, uint32_t>>{{"geraet.hlp", 3000}}));

    plat::SetAppHelpFile("app.hlp");
    EXPECT_EQ(plat::GetAppHelpFile(), "app.hlp");
    plat::SetAppHelpFile("");
}
