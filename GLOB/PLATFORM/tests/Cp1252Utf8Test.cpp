/*
 * Checks the conversion between Windows-1252 and UTF-8 in both directions, first over the bytes 1
 * to 255, then with known pairs, and last with input that has no Windows-1252 form.
 */
#include "PLATFORM/text/Cp1252Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Cp1252Utf8Test, EveryByteRoundTripsThroughUtf8)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(plat::Utf8ToCp1252(plat::Cp1252ToUtf8(all)), all);
}

TEST(Cp1252Utf8Test, KnownTexts)
{
    struct Case {
        std::string cp1252;
        std::string utf8;
    };
    const Case cases[] = {
        {"Ger\xE4t 1 - Spannung.txt", "Ger\xC3\xA4t 1 - Spannung.txt"},
        {"\x80", "\xE2\x82\xAC"},  // euro sign
        {"\x81", "\xC2\x81"},      // unassigned: the C1 control
        {"\x9F", "\xC5\xB8"},
    };
    // Each pair is checked both ways, so neither direction can hide an error of the other.
    for (const Case& c : cases) {
        EXPECT_EQ(plat::Cp1252ToUtf8(c.cp1252), c.utf8);
        EXPECT_EQ(plat::Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

TEST(Cp1252Utf8Test, WhatWindows1252CannotHoldBecomesAQuestionMark)
{
    // The literal is split because "b" is a hex digit and would otherwise join the \xA8 escape.
    EXPECT_EQ(plat::Utf8ToCp1252("a\xE2\x80\xA8" "b"), "a?b");    // line separator
    EXPECT_EQ(plat::Utf8ToCp1252("\xF0\x9F\x98\x80"), "?");       // beyond 16 bits: one character
    EXPECT_EQ(plat::Utf8ToCp1252("\xC3"), "?");                   // cut short
    EXPECT_EQ(plat::Utf8ToCp1252("\xA4x"), "?x");                 // no UTF-8
}

}  // namespace
