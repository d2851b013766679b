/*
 * Tests line reading, word matching that ignores blanks, bit counting and blank removal, mostly
 * through tables of inputs and results.
 */
#include "WVS/text/Bits.h"
#include "WVS/text/TextHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(TextHelpers, ReadLn)
{
    // The consumed count takes in the whole run of line ends: two blanks, "abc", a blank and two
    // CR LF pairs make 10. A zero byte also ends the line and is counted.
    const struct {
        std::string data;
        uint32_t length;
        std::string line;
        uint32_t consumed;
    } cases[] = {
        {"  abc \r\n\r\ndef", 14, "abc", 10},
        {"\tx\t\n", 4, "x", 4},
        {std::string("ab\0cd", 5), 5, "ab", 3},
        {std::string("ab\r\n\0cd", 7), 7, "ab", 5},
        {"abc\r\n", 2, "ab", 2},
        {"abc", 3, "abc", 3},
        {"", 0, "", 0},
    };
    for (const auto& c : cases) {
        // Preset to a value no case expects, so ReadLn has to write it even for empty input.
        uint32_t consumed = 99;
        EXPECT_EQ(ReadLn(c.data.data(), consumed, c.length), c.line);
        EXPECT_EQ(consumed, c.consumed) << c.data;
    }
}

TEST(TextHelpers, LnMatches)
{
    // The result is the number of line characters used, skipped blanks included: 7 letters and 2
    // blanks give 9. 0 means no match.
    const struct {
        const char* line;
        const char* word;
        bool upper;
        uint32_t result;
    } cases[] = {
        {"SET  TIME=", "SETTIME", false, 9},
        {"set  time=", "SETTIME", true, 9},
        {"set  time=", "SETTIME", false, 0},
        {" \tSET", "SET", false, 5},
        {"SE\r\nT", "SET", false, 0},
        {"SE", "SET", false, 0},
        {"\xE4", "\xC4", true, 0},
        {"SET", "", false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LnMatches(c.line, c.word, uint32_t(std::strlen(c.line)), c.upper), c.result) << c.line;
    EXPECT_EQ(LnMatches("SETTIME", "SETTIME", 3, false), 0u) << "stops at length";
}

TEST(TextHelpers, BitsAndBlanks)
{
    EXPECT_EQ(NrOfBitsSet(0), 0);
    EXPECT_EQ(NrOfBitsSet(0xF0F0F0F1u), 17);
    // The argument's type sets the width, hence the casts.
    EXPECT_EQ(NrOfBitsReset(uint8_t(0x0F)), 4);
    EXPECT_EQ(NrOfBitsReset(uint16_t(0x0001)), 15);
    EXPECT_EQ(NrOfBitsReset(uint32_t(0)), 32);
    EXPECT_EQ(NrOfBitsReset(uint32_t(0xFFFFFFFF)), 0);

    const struct {
        std::string in, out;
    } blanks[] = {{" \ta b\tc  ", "abc"}, {"", ""}, {" \t ", ""}, {"a\xA0" "b", "a\xA0" "b"}};
    for (const auto& c : blanks) {
        std::string text = c.in;
        RemoveSpacesAndTabs(text);
        EXPECT_EQ(text, c.out);
    }
}

}  // namespace
