#include "WVS/regexp/RegExp.h"
#include "WVS/regexp/RegExpLog.h"

#include "WVS/tests/LogTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <pthread.h>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Span = std::pair<int, int>;  // offset, length; {-1, -1}: not set
constexpr Span kUnset{-1, -1};

struct MatchCase {
    std::optional<std::string> pattern;
    int flags;
    std::optional<std::string> subject;
    bool matched;
    std::vector<Span> spans;  // entry 0, then groups 1, 2, ...
    int subStrings;
    std::string error;  // compile or match error; empty when none
};

std::string Groups(int n)
{
    std::string pattern;
    for (int i = 0; i < n; ++i)
        pattern += "(a)";
    return pattern;
}

std::vector<MatchCase> MatchCases()
{
    const std::string nineteen = Groups(19);
    std::vector<Span> nineteenSpans{{0, 19}};
    for (int i = 0; i < 19; ++i)
        nineteenSpans.push_back({i, 1});
    // Node code: magic, branch, literal node with its zero, end: 11 bytes + text.
    const std::string largest(32766 - 11, 'a');
    const std::string tooLarge(32766 - 10, 'a');

    return {
        {"^GR[ \t]*=(.*)$", 1, "gr  = v", true, {{0, 7}, {5, 2}}, 1, ""},
        {"^GR[ \t]*=(.*)$", 1, "GRX= v", false, {kUnset}, -1, ""},
        {"a|b", 0, "xbx", true, {{1, 1}}, 0, ""},
        {"abc", 0, "xyz", false, {kUnset}, -1, ""},
        {"(a)b", 0, "ac", false, {kUnset, kUnset}, -1, ""},  // no group marks of a failed try
        // anchors
        {"^abc", 0, "xabc", false, {}, -1, ""},
        {"abc$", 0, "abcx", false, {}, -1, ""},
        {"b$", 0, "abab", true, {{3, 1}}, 0, ""},
        {"^$", 0, "", true, {{0, 0}}, 0, ""},
        {"x*", 0, "", true, {{0, 0}}, 0, ""},
        // word boundaries: digits and "_" are word characters, 0xE4 is not
        {"\\<1", 0, "a1 1", true, {{3, 1}}, 0, ""},
        {"\\<x", 0, "_x x", true, {{3, 1}}, 0, ""},
        {"\\<x", 0, "\xE4x", true, {{1, 1}}, 0, ""},
        {"a\\>", 0, "a1 a_ a\xE4", true, {{6, 1}}, 0, ""},
        {"a\\>", 0, "a1", false, {}, -1, ""},
        {" \\>", 0, "a  b", false, {}, -1, ""},
        // bracket expressions
        {"[]a]+", 0, "x]a]x", true, {{1, 3}}, 0, ""},
        {"[-a]+", 0, "x-a-b", true, {{1, 3}}, 0, ""},
        {"[a-]+", 0, "xa-", true, {{1, 2}}, 0, ""},
        {"[^]a]+", 0, "]axy]", true, {{2, 2}}, 0, ""},
        {"[a-c]+", 0, "xabcd", true, {{1, 3}}, 0, ""},
        {"[\x80-\xFF]+", 0, "a\xE4\xFFz", true, {{1, 2}}, 0, ""},
        // bytes from 0x80 match only themselves, also under flag 1
        {"\xE4", 1, "\xC4", false, {}, -1, ""},
        // backtracking and repetitions
        {"a*ab", 0, "aaab", true, {{0, 4}}, 0, ""},
        {"ab?c", 0, "xac", true, {{1, 2}}, 0, ""},
        {"(ab)+c", 0, "ababc", true, {{0, 5}, {2, 2}}, 1, ""},
        {"(a|b)*c", 0, "abc", true, {{0, 3}, {1, 1}}, 1, ""},
        {"(a)|(b)", 0, "b", true, {{0, 1}, kUnset, {0, 1}}, 0, ""},
        // the subject lacks the literal every match needs
        {"x*hello", 0, "hellx", false, {}, -1, ""},
        {"\\.", 0, "a.b", true, {{1, 1}}, 0, ""},
        // flag 1: an escaped letter becomes both cases, other escapes stay
        {"\\d", 1, "xD", true, {{1, 1}}, 0, ""},
        {"a\\.b", 1, "AxB", false, {}, -1, ""},
        {"a\\.b", 1, "A.b", true, {{0, 3}}, 0, ""},
        {"[a]", 1, "A", false, {}, -1, ""},
        {"\\<ab\\>", 1, "x AB", true, {{2, 2}}, 0, ""},
        {nineteen, 0, std::string(19, 'a'), true, nineteenSpans, 19, ""},
        {largest, 0, largest, true, {{0, int(largest.size())}}, 0, ""},
        // errors a user can cause
        {"(a*)*", 0, "a", false, {}, -1, "*+ operand could be empty"},
        {"a**", 0, "a", false, {}, -1, "nested *?+"},
        {"[z-a]", 0, "a", false, {}, -1, "invalid [] range"},
        {Groups(20), 0, "a", false, {}, -1, "too many ()"},
        {"ab\\", 0, "a", false, {}, -1, "trailing \\"},
        {"(ab", 0, "a", false, {}, -1, "unterminated ()"},
        {"ab)", 0, "a", false, {}, -1, "unmatched ()"},
        {"[ab", 0, "a", false, {}, -1, "unmatched []"},
        {"*a", 0, "a", false, {}, -1, "?+* follows nothing"},
        {"a|+", 0, "a", false, {}, -1, "?+* follows nothing"},
        {tooLarge, 0, tooLarge, false, {}, -1, "regexp too big"},
        {std::nullopt, 0, "a", false, {}, -1, "NULL argument to regcomp"},
        {"a", 0, std::nullopt, false, {}, -1, "NULL argument to regexec"},
    };
}

TEST(RegExp, MatchTable)
{
    for (const MatchCase& c : MatchCases()) {
        const std::string label = (c.pattern ? c.pattern->substr(0, 40) : "(null)") + " on " +
                                  (c.subject ? c.subject->substr(0, 40) : "(null)");
        SCOPED_TRACE(label);
        CRegExp re(c.pattern ? c.pattern->c_str() : nullptr, c.flags);
        EXPECT_EQ(re.Match(c.subject ? c.subject->c_str() : nullptr), c.matched);
        EXPECT_EQ(re.GetErrorString(), c.error);
        EXPECT_EQ(re.SubStrings(), c.subStrings);
        for (size_t i = 0; i < c.spans.size(); ++i) {
            EXPECT_EQ(re.SubStart(unsigned(i)), c.spans[i].first) << "entry " << i;
            EXPECT_EQ(re.SubLength(unsigned(i)), c.spans[i].second) << "entry " << i;
        }
    }
}

// Runs the call on a thread of a small stack: a matcher that recursed once
// per character would overflow it on a subject of some ten thousand.
void OnASmallStack(void (*call)(void*), void* argument)
{
    constexpr size_t kStackBytes = 256 * 1024;
    struct Call {
        void (*call)(void*);
        void* argument;
    } run{call, argument};
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, kStackBytes), 0);
    pthread_t thread;
    const int started = pthread_create(
        &thread, &attributes,
        [](void* one) -> void* {
            auto* run = static_cast<Call*>(one);
            run->call(run->argument);
            return nullptr;
        },
        &run);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(started, 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

// Backtracking state lives on the heap: a megabyte of repeated groups once
// overflowed the stack; 64 KB overflow the small one.
TEST(RegExp, LongSubjectsOnASmallStack)
{
    std::string pairs;
    for (int i = 0; i < 32 * 1024; ++i)
        pairs += "ab";
    std::string mixed;
    for (int i = 0; i < 64 * 1024; ++i)
        mixed += "abba"[i % 4];
    struct Case {
        const char* pattern;
        std::string subject;
        Span group;
        bool matched;
        Span whole, found;
    } cases[] = {
        {"(ab)*c", pairs + "c", {int(pairs.size()) - 2, 2}, false, kUnset, kUnset},
        {"(a|b)*c", mixed + "c", {int(mixed.size()) - 1, 1}, false, kUnset, kUnset},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        OnASmallStack(
            [](void* one) {
                auto& c = *static_cast<Case*>(one);
                CRegExp re(c.pattern);
                c.matched = re.Match(c.subject.c_str());
                c.whole = {re.SubStart(0), re.SubLength(0)};
                c.found = {re.SubStart(1), re.SubLength(1)};
            },
            &c);
        ASSERT_TRUE(c.matched);
        EXPECT_EQ(c.whole, Span(0, int(c.subject.size())));
        EXPECT_EQ(c.found, c.group);
    }
}

// A star over a set gives back its whole run at every start, and a set of
// many characters is tested per character: each (node, position) is tried
// once and a set is one lookup, so these end with the true answer where the
// matcher once gave up as "no match".
TEST(RegExp, LongRunsEndWithTheTrueAnswer)
{
    std::string wide;  // bytes the set [\x01-\xfe] takes, all of them
    for (int i = 0; i < 16000; ++i)
        wide += char(1 + i % 0xfe);
    const struct {
        const char* pattern;
        std::string subject;
        int start;  // of the match; -1: none
    } cases[] = {
        {"a*[b]|c", std::string(12000, 'a') + "c", 12000},
        {"[\x01-\xfe]*[\xff]|$", wide, 16000},
        {"[\x01-\xfe]*[\xff]", wide, -1},
        {"[\x01-\xfe]*[\xff]", wide + "\xff", 0},
        {"[ ]*[ ]*[ ]*[w]", std::string(20000, ' '), -1},
        {"[^b]+[b]", std::string(16000, 'a'), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        CRegExp re(c.pattern);
        EXPECT_EQ(re.Match(c.subject.c_str()), c.start >= 0);
        EXPECT_EQ(re.SubStart(0), c.start);
        EXPECT_EQ(re.GetErrorString(), "");
    }
}

class RegExpLog : public zebtest::LogTest {};

// Three greedy runs over 100000 blanks still cost more than the step bound
// when every state is tried once; the match gives up after a fixed amount of
// work, answers false and says why, and a caller logs that reason.
TEST_F(RegExpLog, BackTrackingWithoutEndGivesUp)
{
    const std::string file = tmp.File("regexp.log");
    zebutil::EnableLogOutput(zebutil::kLogClassError, file.c_str());
    CRegExp re("[ ]*[ ]*[ ]*[w]");
    const std::string blanks(100000, ' ');

    // CPU time, so a loaded machine does not count; the bound leaves room for
    // sanitizer builds.
    const std::clock_t started = std::clock();
    EXPECT_FALSE(re.Match(blanks.c_str()));
    EXPECT_LT(double(std::clock() - started) / CLOCKS_PER_SEC, 10.0);
    EXPECT_EQ(re.SubStrings(), -1);
    EXPECT_EQ(re.GetErrorString(), "gave up after 100000000 steps");

    LogMatchError(re, "Caller");
    const std::string log = plat::testing::TempDir::Read(file);
    const std::string line = "Caller: CRegExp::Match: gave up after 100000000 steps\r\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << "logged once";

    EXPECT_TRUE(re.Match((blanks + "w").c_str())) << "the limit holds for one match";
    EXPECT_EQ(re.GetErrorString(), "");
}

// Nested quantifiers used to backtrack through exponentially many ways of
// splitting the subject until the step bound; each state is now tried once,
// so they end long before it with the true answer and nothing logged.
TEST_F(RegExpLog, NestedQuantifiersEndWithoutTheStepBound)
{
    const std::string file = tmp.File("regexp.log");
    zebutil::EnableLogOutput(zebutil::kLogClassError, file.c_str());
    const std::string as(32, 'a');
    const struct {
        const char* pattern;
        std::string subject;
        bool matched;
    } cases[] = {
        {"([^\\(]*.)*$N", std::string(24, 'x'), false},
        {"(..?)+]", "]" + as, false},
        {"(..?)+]", as + "]", true},
        {"(a|aa)*(b|ab)*c", as + "b", false},
        {"((a+)+)+b", as, false},
        {"((a+)+)+b", as + "b", true},
    };
    for (const auto& c : cases) {
        CRegExp re(c.pattern);
        ASSERT_TRUE(re.CompiledOK()) << c.pattern;
        EXPECT_EQ(re.Match(c.subject.c_str()), c.matched) << c.pattern;
    }
    const std::string log = plat::testing::TempDir::Read(file);
    EXPECT_EQ(log.find("gave up"), std::string::npos) << log;
}

TEST(RegExp, SubMatchTextsAndIndexClamp)
{
    CRegExp re("^([A-Z]+)=(.*)$");
    ASSERT_TRUE(re.Match("KEY=val"));
    EXPECT_EQ(re[0], "KEY=val");
    EXPECT_EQ(re[1], "KEY");
    EXPECT_EQ(re[2], "val");
    EXPECT_EQ(re[3], "");
    EXPECT_EQ(re.SubStart(25), re.SubStart(19));
}

TEST(RegExp, Replacement)
{
    struct Case {
        const char* pattern;
        const char* subject;
        const char* replacement;
        std::string result;
        std::string error;
    };
    const Case cases[] = {
        {"(b+)", "abbc", "&&", "bbbb", ""},
        {"(b+)", "abbc", "<\\1>", "<bb>", ""},
        {"(b+)", "abbc", "\\0-\\\\", "bb-\\", ""},
        {"(b+)", "abbc", "\\&x", "&x", ""},
        {"(a)|(b)", "b", "[\\1][\\2]", "[][b]", ""},
        {"(b+)", "abbc", nullptr, "", "NULL parm to regsub"},
        {"(b", "abbc", "&", "", "damaged regexp fed to regsub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replacement ? c.replacement : "(null)");
        CRegExp re(c.pattern);
        re.Match(c.subject);
        EXPECT_EQ(re.GetReplaceString(c.replacement), c.result);
        EXPECT_EQ(re.GetErrorString(), c.error);
    }
}

TEST(RegExp, WithoutProgramEveryQueryReportsNullRegexp)
{
    CRegExp re;
    EXPECT_FALSE(re.CompiledOK());
    EXPECT_FALSE(re.Match("a"));
    EXPECT_EQ(re.GetErrorString(), "NULL regexp");
    EXPECT_EQ(re.SubStrings(), -1);
    EXPECT_EQ(re.SubStart(0), -1);
    EXPECT_EQ(re.GetReplaceString("&"), "");
}

TEST(RegExp, MatchingACopyLeavesTheOriginalsSubMatches)
{
    CRegExp original("(b+)");
    ASSERT_TRUE(original.Match("abbc"));
    CRegExp copy(original);
    ASSERT_TRUE(copy.Match("xxxbbbbx"));
    EXPECT_EQ(original.SubStart(1), 1);
    EXPECT_EQ(original.SubLength(1), 2);
    EXPECT_EQ(copy.SubStart(1), 3);
    EXPECT_EQ(copy.SubLength(1), 4);

    CRegExp assigned;
    assigned = original;
    ASSERT_FALSE(assigned.Match("xyz"));
    EXPECT_EQ(original[1], "bb");
}

// Run under ThreadSanitizer too: copies that shared one program are matched
// and released on two threads.
TEST(RegExp, CopiesMatchOnTwoThreads)
{
    const CRegExp shared("^([a-z]+)=([0-9]+)$");
    auto work = [&shared](const char* subject, std::string* last) {
        for (int i = 0; i < 10000; ++i) {
            CRegExp mine(shared);
            if (!mine.Match(subject))
                return;
            *last = mine[1] + mine[2];
        }
    };
    std::string a, b;
    std::thread first(work, "baud=9600", &a);
    std::thread second(work, "port=17", &b);
    first.join();
    second.join();
    EXPECT_EQ(a, "baud9600");
    EXPECT_EQ(b, "port17");
}

TEST(RegExp, ExHoldsItsOwnSubject)
{
    CRegExpEx re("=(.*)");
    {
        std::string line = "KEY=value";
        ASSERT_TRUE(re.Match(line.c_str()));
        line.assign(line.size(), '#');
    }
    CRegExpEx copy(re);
    EXPECT_EQ(re[1], "value");
    EXPECT_EQ(copy[1], "value");
    EXPECT_EQ(copy.GetReplaceString("<&>"), "<=value>");
}

}  // namespace
