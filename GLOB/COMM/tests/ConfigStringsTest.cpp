/*
 * Checks the text side of the configuration with tables of inputs and expected results: a
 * comma-separated key list, a port name joined with its configuration in parentheses, and a list
 * of decimal bytes. Loops run the rows in order and print the row's text on a failure, so a new
 * rule usually needs just one more row. The merge rows also go back through the parser, which ties
 * the escaping of one function to the unescaping of the other.
 */
#include "COMM/config/ByteArrayEx.h"
#include "COMM/config/PropertyMap.h"
#include "COMM/core/CommResults.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace comm;

TEST(PropertyMapTest, ParsesEntriesAsWritten)
{
    using Entries = std::map<std::string, std::string>;
    struct Case {
        const char* text;
        DWORD result;
        Entries entries;  // without the whole text under the empty key
    };
    // An entry ends at an unescaped comma even inside quotes. Path="a,b" therefore splits into
    // Path="a, which is kept with its lone quote, and b", which has no equals sign and makes the
    // result kInvalidArgument. Entries read before the bad one stay in the map.
    const Case cases[] = {
        {"PortID = \"COM1:\" ,baudrate=9600, ;c, Framing=81e", kOk,
         {{"PORTID", "COM1:"}, {"BAUDRATE", "9600"}, {"FRAMING", "81e"}}},
        {"PortID = COM1 ,baudrate=9600", kOk, {{"PORTID", "COM1"}, {"BAUDRATE", "9600"}}},
        {"Path=a\\,b\\\\c", kOk, {{"PATH", "a,b\\c"}}},
        {"Path=\"a,b\"", kInvalidArgument, {{"PATH", "\"a"}}},
        {"Name=\"  a b \"", kOk, {{"NAME", "  a b "}}},
        {"Name=\"x", kOk, {{"NAME", "\"x"}}},
        {"; comment, Key=1", kOk, {{"KEY", "1"}}},
        {"1st=x", kInvalidArgument, {}},
        {"Key", kInvalidArgument, {}},
        {"a=1,,b=2,", kOk, {{"A", "1"}, {"B", "2"}}},
        {"Key=1, key=2", kOk, {{"KEY", "2"}}},
        {"My Key = x=y", kOk, {{"MY KEY", "x=y"}}},
        {"k=\xE4\xC4", kOk, {{"K", "\xE4\xC4"}}},
        {"\xE4k=1", kInvalidArgument, {}},
        {"k=a\\", kOk, {{"K", "a\\"}}},
        // An escaped backslash before a comma does not escape the comma.
        {"Path=C:\\\\dir\\\\,Baudrate=9600", kOk, {{"PATH", "C:\\dir\\"}, {"BAUDRATE", "9600"}}},
        {"k=a\\\\\\,b", kOk, {{"K", "a\\,b"}}},
        {"   ", kOk, {}},
    };
    for (const Case& c : cases) {
        CPropertyMap map;
        EXPECT_EQ(map.Parse(c.text), c.result) << c.text;
        Entries found = map.Entries();
        const std::string text = c.text;
        const size_t first = text.find_first_not_of(' ');
        if (first != std::string::npos) {
            EXPECT_EQ(found[""], text.substr(first)) << c.text;  // the whole text
        }
        found.erase("");
        EXPECT_EQ(found, c.entries) << c.text;
    }
}

TEST(PropertyMapTest, KeysAnyCaseValuesAsWritten)
{
    CPropertyMap map;
    ASSERT_EQ(map.Parse("Framing=8n1"), kOk);
    EXPECT_EQ(map.Get("FRAMING"), "8n1");
    EXPECT_EQ(map.Get("framing"), "8n1");
    EXPECT_EQ(map.Get("Baudrate"), "");
    EXPECT_EQ(map.Get(""), "Framing=8n1");
}

TEST(PortAndConfigTest, MergeAndParse)
{
    struct Case {
        const char* name;
        const char* config;
        const char* merged;
    };
    // A closing parenthesis and a backslash in the configuration each gain a backslash, so x)y
    // becomes x\)y, while the name is copied unescaped, as N\x shows.
    const Case cases[] = {
        {"CTCPPORT", "Service=x)y", "CTCPPORT(Service=x\\)y)"},
        {"N", "a=b\\", "N(a=b\\\\)"},  // a trailing backslash survives the round trip
        {"N", "p=\\)\\\\)", "N(p=\\\\\\)\\\\\\\\\\))"},
        {"CSYSSERIALPORT", "", "CSYSSERIALPORT()"},
        {"CSYSSERIALPORT", nullptr, "CSYSSERIALPORT()"},
        {"N\\x", "a=1", "N\\x(a=1)"},
    };
    for (const Case& c : cases) {
        std::string merged;
        MergePortAndConfig(c.name, c.config, merged);
        EXPECT_EQ(merged, c.merged) << c.merged;
        std::string name, config;
        ParsePortAndConfig(merged.c_str(), name, config);
        EXPECT_EQ(name, c.name) << c.merged;
        EXPECT_EQ(config, c.config ? c.config : "") << c.merged;
    }

    std::string out = "x";
    MergePortAndConfig("", "a=1", out);
    EXPECT_EQ(out, "");
    MergePortAndConfig(nullptr, "a=1", out);
    EXPECT_EQ(out, "");
}

TEST(PortAndConfigTest, ParseOfTextsNotMadeByMerge)
{
    struct Case {
        const char* text;
        const char* name;
        const char* config;
    };
    const Case cases[] = {
        {"COM1", "", ""},
        {" N (a=1) tail", " N ", "a=1"},
        {"N(a\\qb)", "N", "a\\qb"},  // other pairs stay as written
        {"N(open", "N", "open"},
        {"C:\\dir(a=1)", "C:\\dir", "a=1"},
        {"\\(a=1)", "\\", "a=1"},
    };
    for (const Case& c : cases) {
        // The preset marks show that both outputs are overwritten, even for COM1, which has no
        // parenthesis and yields two empty strings.
        std::string name = "?", config = "?";
        ParsePortAndConfig(c.text, name, config);
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(config, c.config) << c.text;
    }
}

TEST(ByteArrayExTest, ReadsDecimalBytesSeparatedByBlanks)
{
    struct Case {
        const char* text;
        DWORD result;
        std::vector<BYTE> bytes;
    };
    // A token gives its leading number and the rest up to the next blank is skipped, so 12abc 3
    // reads as 12 and 3. A number outside 0 to 255 fails the whole text.
    const Case cases[] = {
        {"1 2 255", kOk, {1, 2, 255}},
        {"  7\t8\r\n9  ", kOk, {7, 8, 9}},
        {"256", kInvalidArgument, {}},
        {"1 -1", kInvalidArgument, {}},
        {"1,2", kOk, {1}},
        {"12abc 3", kOk, {12, 3}},
        {"x", kInvalidArgument, {}},
        {"", kOk, {}},
    };
    for (const Case& c : cases) {
        CByteArrayEx bytes;
        // The old element must be gone afterwards, on failure too: 1 -1 leaves the array empty and
        // not with the 1 already read.
        bytes.push_back(99);
        EXPECT_EQ(bytes.FromString(c.text), c.result) << c.text;
        EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.end()), c.bytes) << c.text;
    }
}
