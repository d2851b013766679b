/*
 * These tests put typed values into a private-profile file with IniExport, look at the raw text
 * through the untyped profile call, and read the values back with IniImport. This separates the
 * text format from the round trip, so a matching mistake in writer and reader still shows. The
 * fixture is built anew for each test and supplies the file path. Cases that need text IniExport
 * would not produce write the file directly.
 */
#include "VASKO32/ini/TypedIni.h"

#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using plat::testing::TempDir;

class TypedIniTest : public plat::testing::TempDirTest {
protected:
    std::string Stored(const char* key) const
    {
        return plat::GetPrivateProfileString("Par", key, "<none>", file);
    }

    const std::string file = tmp.File("device.ini");
    // Points into the buffer of file, so file has to be declared first and must not change.
    const char* f = file.c_str();
};

TEST_F(TypedIniTest, EachTypeWritesItsTextAndReadsItBack)
{
    EXPECT_NE(IniExport(f, "Par", "Name", std::string("Ger\xE4t 1")), 0);
    EXPECT_NE(IniExport(f, "Par", "Word", uint16_t{65535}), 0);
    EXPECT_NE(IniExport(f, "Par", "Int", int32_t{-1}), 0);
    EXPECT_NE(IniExport(f, "Par", "DWord", uint32_t{4294967295u}), 0);
    EXPECT_NE(IniExport(f, "Par", "F50", 50.0f), 0);
    EXPECT_NE(IniExport(f, "Par", "FSmall", 0.05f), 0);
    EXPECT_NE(IniExport(f, "Par", "FBig", 1234567.0f), 0);
    EXPECT_NE(IniExport(f, "Par", "DThird", 2.0 / 3.0), 0);
    EXPECT_NE(IniExport(f, "Par", "DLong", -1.23456789012345e20), 0);

    // Floats keep six significant digits, exponents have three digits, and the decimal point stays
    // even with nothing behind it: 50 becomes "50." and 0.05 becomes "5.e-002".
    const std::pair<const char*, const char*> texts[] = {
        {"Name", "Ger\xE4t 1"}, {"Word", "65535"},      {"Int", "-1"},
        {"DWord", "4294967295"}, {"F50", "50."},         {"FSmall", "5.e-002"},
        {"FBig", "1.23457e+006"}, {"DThird", "0.66666666666666663"},
        {"DLong", "-1.23456789012345e+020"},
    };
    for (const auto& [key, text] : texts)
        EXPECT_EQ(Stored(key), text) << key;

    std::string name;
    uint16_t word = 0;
    int32_t integer = 0;
    uint32_t dword = 0;
    float f50 = 0, fSmall = 0, fBig = 0;
    double third = 0, longDouble = 0;
    // Each default differs from the stored value, so a read that fell back to it would fail the
    // checks below.
    IniImport(f, "Par", "Name", name, "x");
    IniImport(f, "Par", "Word", word, uint16_t{1});
    IniImport(f, "Par", "Int", integer, 1);
    IniImport(f, "Par", "DWord", dword, 1u);
    IniImport(f, "Par", "F50", f50, 1.0f);
    IniImport(f, "Par", "FSmall", fSmall, 1.0f);
    IniImport(f, "Par", "FBig", fBig, 1.0f);
    IniImport(f, "Par", "DThird", third, 1.0);
    IniImport(f, "Par", "DLong", longDouble, 1.0);
    EXPECT_EQ(name, "Ger\xE4t 1");
    EXPECT_EQ(word, 65535);
    EXPECT_EQ(integer, -1);
    EXPECT_EQ(dword, 4294967295u);
    EXPECT_EQ(f50, 50.0f);
    EXPECT_EQ(fSmall, 0.05f);
    // Six digits do not hold 1234567: it is stored as 1.23457e+006 and comes back as 1234570.
    EXPECT_EQ(fBig, 1234570.0f);
    EXPECT_EQ(third, 2.0 / 3.0);
    EXPECT_EQ(longDouble, -1.23456789012345e20);  // the whole text, not 15 characters of it
}

// 15 digits are kept wherever they read back; the others get 17.
TEST_F(TypedIniTest, DoublesReadBackAsWritten)
{
    struct Case {
        double value;
        const char* text;
    };
    // 0.1 survives with 15 digits. 0.1 + 0.2 would shrink to 0.3, which is another double, so it
    // needs 17. The largest double cut to 15 digits would round up past the range.
    const Case cases[] = {
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {-std::numeric_limits<double>::max(), "-1.7976931348623157e+308"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
        {2.0 / 3.0, "0.66666666666666663"},
        {-1.23456789012345e20, "-1.23456789012345e+020"},
    };
    for (const Case& c : cases) {
        // All cases share the key "D", so after a failed write the checks would see the text of
        // the previous case; the test stops instead.
        ASSERT_NE(IniExport(f, "Par", "D", c.value), 0);
        EXPECT_EQ(Stored("D"), c.text);
        double read = 0;
        IniImport(f, "Par", "D", read, 1.0);
        EXPECT_EQ(read, c.value) << c.text;
    }
}

TEST_F(TypedIniTest, FloatsBeyondTheirRangeReadAsInfinite)
{
    // 1e39 lies above the largest float, about 3.4e38. Such a number becomes infinity with its
    // sign kept; it is neither clamped nor replaced by the default.
    tmp.Write("device.ini", "[Par]\r\nMax=3.4028235e38\r\nOver=1e39\r\nUnder=-1e300\r\n");
    float value = 0;
    IniImport(f, "Par", "Max", value, 1.0f);
    EXPECT_EQ(value, std::numeric_limits<float>::max());
    IniImport(f, "Par", "Over", value, 1.0f);
    EXPECT_EQ(value, std::numeric_limits<float>::infinity());
    IniImport(f, "Par", "Under", value, 1.0f);
    EXPECT_EQ(value, -std::numeric_limits<float>::infinity());
}

TEST_F(TypedIniTest, DefaultsOnlyForMissingOrEmptyValues)
{
    tmp.Write("device.ini", "[Par]\r\nEmpty=\r\nText=abc\r\nBig=70000\r\n");
    int32_t integer = 5;
    IniImport(f, "Par", "Missing", integer, 7);
    EXPECT_EQ(integer, 7);
    IniImport(f, "Par", "Empty", integer, 8);
    EXPECT_EQ(integer, 8);
    IniImport(f, "Par", "Text", integer, 9);
    // "abc" is a value that is present, so the default 9 is not used; text without a number reads
    // as 0.
    EXPECT_EQ(integer, 0);
    double real = 5;
    IniImport(f, "Par", "Text", real, 9.0);
    EXPECT_EQ(real, 0.0);
    uint16_t word = 0;
    IniImport(f, "Par", "Big", word, uint16_t{1});
    // Only the low 16 bits are kept: 70000 gives 4464, not 65535 and not the default.
    EXPECT_EQ(word, 70000 & 0xFFFF);
    std::string text;
    IniImport(f, "Other", "Text", text, "Vorgabe");
    EXPECT_EQ(text, "Vorgabe");

    const std::string longText(3000, 'a');
    IniExport(f, "Par", "Long", longText);
    IniImport(f, "Par", "Long", text, "");
    EXPECT_EQ(text, longText);
}

TEST_F(TypedIniTest, Lists)
{
    const int32_t three[] = {1, 2, 3};
    EXPECT_NE(IniExport(f, "Par", "List", three, 3), 0);
    EXPECT_EQ(Stored("List"), "1,2,3");
    int32_t read[5] = {};
    // The result is the number of entries found in the text; the two elements left over are filled
    // with the default 9.
    EXPECT_EQ(IniImport(f, "Par", "List", read, 5, 9), 3);
    EXPECT_EQ(std::vector<int32_t>(read, read + 5), (std::vector<int32_t>{1, 2, 3, 9, 9}));

    // A count of zero still writes the key, with an empty value.
    EXPECT_NE(IniExport(f, "Par", "Empty", three, 0), 0);
    EXPECT_EQ(Stored("Empty"), "");

    tmp.Write("other.ini", "[Par]\r\nGaps=1,,2\r\nFive=5, 6,x,8,9\r\n");
    const std::string other = tmp.File("other.ini");
    int32_t two[3] = {};
    // The empty entry between the two commas is dropped: it is not counted and takes no element.
    EXPECT_EQ(IniImport(other.c_str(), "Par", "Gaps", two, 3, -1), 2);
    EXPECT_EQ(std::vector<int32_t>(two, two + 3), (std::vector<int32_t>{1, 2, -1}));
    int32_t first[3] = {};
    // The result counts all five entries although only three fit, so it can exceed the size of the
    // array. The space before 6 does no harm, and "x" counts as an entry with the value 0.
    EXPECT_EQ(IniImport(other.c_str(), "Par", "Five", first, 3, -1), 5);
    EXPECT_EQ(std::vector<int32_t>(first, first + 3), (std::vector<int32_t>{5, 6, 0}));
}

TEST_F(TypedIniTest, LongestListsAreWrittenWholeAndLongerOnesRefused)
{
    // The smallest int32_t, -2147483648, has the longest text of its type with 11 characters, so
    // kIniListMax of them make the longest list that may be written.
    std::vector<int32_t> values(kIniListMax + 1, std::numeric_limits<int32_t>::min());
    EXPECT_NE(IniExport(f, "Par", "List", values.data(), kIniListMax), 0);
    const std::string before = TempDir::Read(file);
    EXPECT_GT(Stored("List").size(), 1023u);

    std::vector<int32_t> read(kIniListMax);
    EXPECT_EQ(IniImport(f, "Par", "List", read.data(), kIniListMax, 0), kIniListMax);
    EXPECT_EQ(read, std::vector<int32_t>(kIniListMax, std::numeric_limits<int32_t>::min()));

    // Ones make a much shorter text than the stored list, so the refusal depends on the number of
    // entries and not on the length. They also differ from the stored values, so a partial write
    // would change the file.
    values.assign(values.size(), 1);
    EXPECT_EQ(IniExport(f, "Par", "List", values.data(), kIniListMax + 1), 0);
    EXPECT_EQ(TempDir::Read(file), before);
}

}  // namespace
