#include "PLATFORM/resources/LanguageResources.h"

#include <gtest/gtest.h>

namespace {

// Module names of their own: the registry is process-wide.
TEST(LanguageResourcesTest, AskingModuleFirstThenOthersInRegistrationOrder)
{
    plat::RegisterResourceModule("ResTestLib", {{{1, "lib one"}, {2, "lib two"}}, {{7, {1, 2}}}, {}});
    plat::RegisterResourceModule("ResTestApp", {{{1, "app one"}, {3, "app three"}}, {}, {{9, {0x42}}}});
    plat::SetLanguageTable("ResTestLib", {{{2, "lib two translated"}}, {{7, {3}}}, {}});

    EXPECT_EQ(plat::FindResourceString("ResTestLib", 1), "lib one");
    EXPECT_EQ(plat::FindResourceString("ResTestApp", 1), "app one");
    EXPECT_EQ(plat::FindResourceString("ResTestLib", 2), "lib two translated");
    EXPECT_EQ(plat::FindResourceString("ResTestLib", 3), "app three");
    EXPECT_EQ(plat::FindResourceString("ResTestApp", 2), "lib two translated");
    EXPECT_EQ(plat::FindResourceString("ResTestApp", 4), std::nullopt);
    EXPECT_EQ(plat::FindResourceData("ResTestApp", 7), plat::ResourceBytes({3}));
    EXPECT_EQ(plat::FindResourceImage("ResTestLib", 9), plat::ResourceBytes({0x42}));
    EXPECT_EQ(plat::FindResourceImage("ResTestLib", 7), std::nullopt);
}

}  // namespace
