#include "WVS/regexp/RegExp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// "E" when the pattern does not compile, "N" without a match, else "M", the
// sub-string count and "<group>:<start>,<length>" of every group that is set.
std::string Result(const std::string& pattern, int flags, const std::string& subject)
{
    CRegExp re(pattern.c_str(), flags);
    if (!re.CompiledOK())
        return "E";
    if (!re.Match(subject.c_str()))
        return "N";
    std::string result = "M " + std::to_string(re.SubStrings());
    for (unsigned group = 0; group < 20; ++group)
        if (group == 0 || re.SubStart(group) >= 0)
            result += " " + std::to_string(group) + ":" + std::to_string(re.SubStart(group)) + "," +
                      std::to_string(re.SubLength(group));
    return result;
}

// Each line: flags, pattern, subject and the result, separated by tabs.
TEST(RegExpResultsTest, RandomPatternsGiveTheRecordedMatchesAndGroups)
{
    std::ifstream table(ZEB_REGEXP_RESULTS);
    ASSERT_TRUE(table) << ZEB_REGEXP_RESULTS;
    int lines = 0;
    int differing = 0;
    for (std::string line; std::getline(table, line); ++lines) {
        std::istringstream fields(line);
        std::string flags, pattern, subject, expected;
        std::getline(fields, flags, '\t');
        std::getline(fields, pattern, '\t');
        std::getline(fields, subject, '\t');
        std::getline(fields, expected);
        const std::string got = Result(pattern, std::stoi(flags), subject);
        if (got != expected && ++differing <= 10)
            ADD_FAILURE() << "line " << lines + 1 << ": /" << pattern << "/ on \"" << subject << "\": " << got
                          << ", recorded " << expected;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lines, 1000) << "the table was read";
}

}  // namespace
