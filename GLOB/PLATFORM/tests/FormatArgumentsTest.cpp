#include "PLATFORM/text/CFormat.h"
#include "PLATFORM/text/FormatArguments.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace {

// Not printf-attributed: the formats here are built at run time.
std::string Fill(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = plat::VFormatCLimited(4096, format, args);
    va_end(args);
    return text;
}

// A built-in format and a call that fills it with its own arguments and then
// the string "END" for a "%s" behind it.
struct Reference {
    const char* format;
    std::function<std::string(const char*)> fill;
};

const std::vector<Reference>& References()
{
    static const wchar_t wide[] = L"w";
    static int object;
    static const std::vector<Reference> references = {
        {"%d", [](const char* f) { return Fill(f, 7, "END"); }},
        {"%ld", [](const char* f) { return Fill(f, 7L, "END"); }},
        {"%lld", [](const char* f) { return Fill(f, 7LL, "END"); }},
        {"%zu", [](const char* f) { return Fill(f, size_t(7), "END"); }},
        {"%jd", [](const char* f) { return Fill(f, intmax_t(7), "END"); }},
        {"%td", [](const char* f) { return Fill(f, ptrdiff_t(7), "END"); }},
        {"%f", [](const char* f) { return Fill(f, 7.5, "END"); }},
        {"%Lf", [](const char* f) { return Fill(f, 7.5L, "END"); }},
        {"%s", [](const char* f) { return Fill(f, "seven", "END"); }},
        {"%ls", [](const char* f) { return Fill(f, wide, "END"); }},
        {"%lc", [](const char* f) { return Fill(f, wint_t(L'w'), "END"); }},
        {"%p", [](const char* f) { return Fill(f, static_cast<void*>(&object), "END"); }},
        {"%*d", [](const char* f) { return Fill(f, 3, 7, "END"); }},
        {"%.*f", [](const char* f) { return Fill(f, 2, 7.5, "END"); }},
        {"%*.*s", [](const char* f) { return Fill(f, 6, 2, "seven", "END"); }},
    };
    return references;
}

// Every directive the parser can meet: each character as the conversion,
// with each length, flag, width and precision form.
std::vector<std::string> CandidateDirectives()
{
    const char* const lengths[] = {"", "h", "hh", "l", "ll", "L", "q", "j", "z", "t", "hl"};
    const char* const flags[] = {"", "-", "+", " ", "#", "0", "'", "I"};
    const char* const widths[] = {"", "5", "*", "*1$"};
    const char* const precisions[] = {"", ".3", ".*"};
    std::vector<std::string> directives;
    for (int c = 0x21; c < 0x7f; ++c)
        for (const char* length : lengths)
            for (const char* flag : flags)
                for (const char* width : widths)
                    for (const char* precision : precisions)
                        directives.push_back(std::string("%") + flag + width + precision + length + char(c));
    return directives;
}

// The check and the formatter read one grammar: a text the check lets stand
// in for a format, filled with that format's arguments, takes exactly those
// arguments, so the "%s" behind it reads the "END" behind them.
TEST(FormatArgumentsTest, EveryAcceptedDirectiveTakesTheArgumentsOfTheFormatItReplaces)
{
    int accepted = 0;
    for (const std::string& directive : CandidateDirectives()) {
        for (const Reference& reference : References()) {
            const std::string text = directive + " %s";
            if (!plat::MayReplaceFormat(text, std::string(reference.format) + " %s"))
                continue;
            ++accepted;
            SCOPED_TRACE(text + " for " + reference.format);
            const std::string filled = reference.fill(text.c_str());
            EXPECT_EQ(filled.substr(filled.size() >= 4 ? filled.size() - 4 : 0), " END") << filled;
        }
    }
    EXPECT_GT(accepted, 0);
}

// Texts the formatter reads otherwise than the check once did.
TEST(FormatArgumentsTest, HostileTextsAreRefused)
{
    const struct {
        const char* builtIn;
        const char* text;
        bool accepted;
    } cases[] = {
        {"%d: %s", "%'d: %s", false},  // the formatter knows no "'" flag
        {"%d: %s", "%d: %s", true},
        {"%d", "%1000000000d$", false},  // a "$" the built-in text lacks
        {"Preis %d", "Price %d $", false},
        {"%d", "%1$d", false},
        {"%1$d %2$s", "%2$s %1$d", true},
        {"%1$d %2$s", "%d %s", true},
        {"%1$d %2$s", "%1$s %2$d", false},
        {"%1$d %2$s", "%1$d %3$s", false},
        {"%1$d %2$s", "%1$*2$d", false},
        {"%d %s", "%d %*s", false},
        {"%.*f", "%.*f", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.builtIn) + " <- " + c.text);
        EXPECT_EQ(plat::MayReplaceFormat(c.text, c.builtIn), c.accepted);
    }
}

// A text from a file may not make each message megabytes long: widths and
// precisions up to the bound stand, one past it is refused.
TEST(FormatArgumentsTest, WidthsAndPrecisionsPastTheBoundAreRefused)
{
    const std::string at = std::to_string(plat::kMaxReplacingFormatWidth);
    const std::string past = std::to_string(plat::kMaxReplacingFormatWidth + 1);
    const struct {
        std::string builtIn;
        std::string text;
        bool accepted;
    } cases[] = {
        {"%6.3f", "%" + at + ".3f", true},
        {"%6.3f", "%" + past + ".3f", false},
        {"%6.3f", "%6." + at + "e", true},
        {"%6.3f", "%6." + past + "e", false},
        {"%6.3f", "%.1048576e", false},
        {"%6.3f", "%.99999999999e", false},
        {"%d", "%-0" + past + "d", false},
        {"%s", "%." + past + "s", false},
        {"%1$d %2$s", "%2$" + at + "s %1$d", true},
        {"%1$d %2$s", "%2$s %1$." + past + "d", false},
        {"%*d", "%*." + past + "d", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.builtIn + " <- " + c.text);
        EXPECT_EQ(plat::MayReplaceFormat(c.text, c.builtIn), c.accepted);
    }
}

}  // namespace
