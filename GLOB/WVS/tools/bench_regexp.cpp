// Figures of the regular expression matcher: one match of a 40-byte pattern
// with nested quantifiers against 32 characters, one failing match of a
// starred bracket set against 16000 bytes, and matches per second of
// patterns as the programs use them, each beside a plain reference from the
// same run. Prints; not a test.
#include "PLATFORM/system/InfoSwitches.h"
#include "WVS/regexp/RegExp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultRounds = 5;

// Nested quantifiers that cannot end in a match although the subject holds
// the "N" they need: a backtracking matcher tries every way of splitting the
// subject among them.
constexpr char kNested[] = "(a|b)*(..?)+(..?)+([^\\(]*.)*([^\\(]*.)*$N";
static_assert(sizeof kNested - 1 == 40);
// The reference: a literal pattern of the same length.
constexpr char kPlain[] = "abcdefghijklmnopqrstuvwxyzabcdefghijklmn";
static_assert(sizeof kPlain - 1 == 40);

// A star over a wide set, then a byte the subject lacks: every start gives
// back the whole run, which once made the match quadratic in the subject.
constexpr char kSetStar[] = "[\x01-\xfe]*[\xff]";
constexpr size_t kSetStarBytes = 16000;

struct Typical {
    const char* pattern;
    const char* literal;  // what a plain search looks for instead
};

const Typical kTypical[] = {
    {"^KORVEN Q", "KORVEN Q"},
    {"COM[0-9]+", "COM"},
    {"(Spannung|Strom) L[123]", "Spannung"},
    {"\\<Ger", "Ger"},
    {"[0-9]+\\.[0-9]*", "."},
    {"^[A-Z][a-z]+ [0-9]+$", " "},
};

const char* const kSubjects[] = {
    "KORVEN Q 1234 Netzanalysator",
    "Schnittstelle COM12, 19200 Baud",
    "Strom L2 Mittelwert",
    "Ger\xE4teverbindung: Modem",
    "Spannung 230.45 V",
    "Messung 17",
};

std::string HelpText()
{
    return "bench_regexp [--rounds N]\n"
           "  Times the regular expression matcher and prints:\n"
           "    nested quantifier, 40 bytes: <ms per match> ... ratio <to a 40-byte literal pattern>\n"
           "    set star, " + std::to_string(kSetStarBytes) + " bytes: <ms per match>\n"
           "    typical patterns: <matches/s> ... ratio <to a plain substring search>\n"
           "  --rounds N  rounds per figure, the median is printed (default " + std::to_string(kDefaultRounds) + ")\n"
           "  --help      this text\n"
           "  --version   the program's version\n";
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds of one run of the job, the median of the rounds.
double Seconds(int rounds, const std::function<void()>& job)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const Clock::time_point start = Clock::now();
        job();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return Median(times);
}

// Milliseconds of one match of the pattern against 32 characters.
double MatchMs(int rounds, const char* pattern)
{
    const std::string subject = std::string(31, 'a') + "N";
    CRegExp re(pattern);
    volatile bool matched = false;
    return Seconds(rounds, [&] { matched = re.Match(subject.c_str()); }) * 1000.0;
}

// Milliseconds of one match of kSetStar against every byte but 0 and 0xff.
double SetStarMs(int rounds)
{
    std::string subject;
    for (size_t i = 0; i < kSetStarBytes; ++i)
        subject += char(1 + i % 0xfe);
    CRegExp re(kSetStar);
    volatile bool matched = false;
    return Seconds(rounds, [&] { matched = re.Match(subject.c_str()); }) * 1000.0;
}

constexpr int kPasses = 20000;

double TypicalMatchesPerSecond(int rounds)
{
    std::vector<CRegExp> expressions;
    for (const Typical& t : kTypical)
        expressions.emplace_back(t.pattern);
    volatile int found = 0;
    const double seconds = Seconds(rounds, [&] {
        for (int pass = 0; pass < kPasses; ++pass)
            for (CRegExp& re : expressions)
                for (const char* subject : kSubjects)
                    found = found + re.Match(subject);
    });
    return kPasses * double(std::size(kTypical) * std::size(kSubjects)) / seconds;
}

double PlainSearchesPerSecond(int rounds)
{
    volatile int found = 0;
    const double seconds = Seconds(rounds, [&] {
        for (int pass = 0; pass < kPasses; ++pass)
            for (const Typical& t : kTypical)
                for (const char* subject : kSubjects)
                    found = found + (std::strstr(subject, t.literal) != nullptr);
    });
    return kPasses * double(std::size(kTypical) * std::size(kSubjects)) / seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = kDefaultRounds;
    for (int i = 1; i < argc; ++i) {
        if (plat::IsInfoSwitch(argv[i])) {
            plat::AnswerInfoSwitch(argv[i], "bench_regexp", HelpText());
            return 0;
        }
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
            rounds = std::atoi(argv[++i]);
            continue;
        }
        std::fprintf(stderr, "bench_regexp: unknown option \"%s\" (--help lists them)\n", argv[i]);
        return 2;
    }
    const double nested = MatchMs(rounds, kNested);
    const double plain = MatchMs(rounds, kPlain);
    std::printf("nested quantifier, 40 bytes: %.4f ms (literal pattern, 40 bytes: %.4f ms) ratio %.1f\n", nested,
                plain, nested / plain);
    std::printf("set star, %zu bytes: %.2f ms\n", kSetStarBytes, SetStarMs(rounds));
    const double typical = TypicalMatchesPerSecond(rounds);
    const double searches = PlainSearchesPerSecond(rounds);
    std::printf("typical patterns: %.0f matches/s (plain substring search: %.0f/s) ratio %.3f\n", typical,
                searches, typical / searches);
    return 0;
}
