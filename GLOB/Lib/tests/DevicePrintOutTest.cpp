/*
 * Compares the print-out of a whole recorder with the lines its components print on their own,
 * joined in the expected order with blank separators and group headings. PrintOut collects the
 * real lines through a LinePrinter, and Append builds the expected ones from the same components.
 * The second test repeats the collection under another language, which is loaded for the whole
 * process.
 */
#include "Recorder.h"

#include "Lib/device/DevicePrintOut.h"
#include "Lib/entry/KorQDevEntry.h"
#include "Lib/entry/Resources.h"
#include "PLATFORM/testing/TempDir.h"
#include "WVS/print/Line.h"
#include "WVS/print/LinePrinter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace korqdev;

// The texts of the print-out; its own lines, separators and headings, are plain.
std::vector<std::string> PrintOut(rectest::Recorder& recorder)
{
    LinePrinter printer(nullptr);
    AddDeviceParameterLines(recorder.Root(), &printer);
    for (const auto& line : printer.GetLines()) {
        if (line->GetText() == " " || line->GetText().ends_with(":")) {
            EXPECT_EQ(line->IsAttribute(~0u), 0) << line->GetText();
        }
    }
    std::vector<std::string> lines;
    for (const auto& line : printer.GetLines())
        lines.push_back(line->GetText());
    return lines;
}

void Append(std::vector<std::string>& lines, VkCfgComp& component, bool separator)
{
    const std::vector<std::string> own = rectest::PrintLinesOf(component);
    lines.insert(lines.end(), own.begin(), own.end());
    if (separator)
        lines.push_back(" ");
}

TEST(DevicePrintOut, PrintsTheComponentsInTheirGroupsWithSeparatorsAndHeadings)
{
    rectest::Recorder recorder;
    std::vector<std::string> expected;
    Append(expected, recorder.Interface(), true);
    Append(expected, recorder.Network(), true);
    Append(expected, recorder.Output(1), true);
    Append(expected, recorder.Output(2), true);
    Append(expected, recorder.Common(), true);
    expected.push_back("kontinuierliche Messungen:");
    for (uint32_t name : rectest::kContinuousNames)
        Append(expected, recorder.Continuous(name), true);
    Append(expected, recorder.Work(), false);
    // No separator stands between the last continuous group and this heading, and none follows
    // kStrThd, the end of the print-out.
    expected.push_back("Messungen bei St\xF6rung:");
    for (uint32_t name : rectest::kEventNames)
        Append(expected, recorder.Event(name), name != kStrThd);

    const std::vector<std::string> lines = PrintOut(recorder);
    EXPECT_EQ(lines, expected);
    // The expected list is built from the name arrays, so an entry missing there and in the
    // print-out would go unnoticed; the fixed count catches it.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " "), 28);
}

TEST(DevicePrintOut, FollowsTheLoadedLanguage)
{
    plat::testing::TempDir tmp;
    tmp.Write("KorQDevUK.lng", "[Strings]\r\n18812=Network\r\n18884=Continuous recordings:\r\n");
    detail::InitKorQDevFrom(tmp.Path(), "UK");
    rectest::Recorder recorder;
    const std::vector<std::string> lines = PrintOut(recorder);
    const std::vector<std::string> network = rectest::PrintLinesOf(recorder.Network());
    // The language is switched back before the first ASSERT, which would leave the test on failure
    // and let later tests run in the wrong language.
    detail::InitKorQDevFrom(tmp.Path(), "GR");

    // std::search finds an empty sequence at the very start, so without this check an empty block
    // would pass as printed.
    ASSERT_FALSE(network.empty());
    EXPECT_NE(std::search(lines.begin(), lines.end(), network.begin(), network.end()), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Continuous recordings:"), lines.end());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " "), 28);
}

}  // namespace
