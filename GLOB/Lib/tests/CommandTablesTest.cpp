/*
 * Checks the plain lookup functions against the expected sets for each connection kind, then the
 * interface of a device without a connection, which reports the kind none and refuses the commands
 * tried, opening and closing.
 */
#include "CommandSets.h"
#include "FakeDevice.h"

#include "Lib/commands/CommandTables.h"
#include "Lib/commands/DummyCommCmdInterface.h"
#include "Lib/connection/DeviceResults.h"

#include <gtest/gtest.h>

#include <set>

using namespace korqdev;

namespace {

using devtest::Join;
using devtest::Range;

}  // namespace

// Every kind over the values 0-22 and 999-1002, with both of the kinds'
// inconsistencies: fixed serial runs 6-10 without offering them, Profibus
// offers 18 and 19 without running them.
TEST(CommandTables, EachKindCarriesAndRunsItsCommands)
{
    for (const devtest::KindCommands& c : devtest::CommandsOfEachKind())
        for (const uint32_t value : Join({Range(0, 22), Range(999, 1002), {0xFFFFFFFF}})) {
            // The highest 32-bit value is tried too and must be in no set.
            EXPECT_EQ(CarriesCommand(c.kind, value), c.carried.count(value) == 1) << c.kind << " " << value;
            EXPECT_EQ(RunsCommand(c.kind, value), c.run.count(value) == 1) << c.kind << " " << value;
        }
}

TEST(CommandTables, ADeviceWithoutConnectionCarriesNothing)
{
    devtest::FakeDevice device(nullptr);
    CDummyCommCmdInterface none(&device);
    EXPECT_EQ(none.GetInterfaceType(), CommCmdInterfaceNone);
    // Apart from 0, each of these values is run by some other kind, so the refusals come from this
    // interface and not from an unknown command.
    for (const uint32_t value : {0u, 1u, 2u, 18u, 21u, 1000u, 1001u}) {
        EXPECT_FALSE(none.CanExecuteCommand(CommCmdTp(value))) << value;
        EXPECT_EQ(none.ExecuteCommand(CommCmdTp(value), true, nullptr), kNotSupported) << value;
    }
    EXPECT_EQ(none.Open(true), kNotSupported);
    EXPECT_EQ(none.Close(true), kNotSupported);
}
