/*
 * Checks how printed lines expand escapes, place their cells at tab stops and draw themselves.
 * FakeDC takes the place of the device: it records calls as text, and the expected numbers rest on
 * 10 units per character and 100 per line. Several lines can refer to one TabList, so CalcTabs has
 * to see all of them before the first Print, or early lines would use stops that are still too
 * narrow.
 */
#include "PLATFORM/gdi/Bitmap.h"
#include "PLATFORM/testing/FakeDC.h"
#include "WVS/print/BitmapLine.h"
#include "WVS/print/BorderLine.h"
#include "WVS/print/Drawing.h"
#include "WVS/print/EscCmd.h"
#include "WVS/print/GraphicShapes.h"
#include "WVS/print/TabList.h"

#include <gtest/gtest.h>

#include <cstring>

using plat::testing::FakeDC;
using Ops = std::vector<std::string>;

namespace {

std::vector<int> Stops(const TabList& list)
{
    std::vector<int> out;
    for (int i = 0; i < list.GetNrOfTabs(); ++i) out.push_back(list.GetTab(i));
    return out;
}

// The value goes in through the pointer from GetRef, so Expand on the same line sees it. A text
// without &P yields null there and is expanded with no value set.
std::string ExpandWithPage(const char* text, const char* page)
{
    Line line(text, 0);
    EscCmdSet* escapes = line.InquireEscCmds();
    if (EscCmd* p = escapes->GetRef(EscCmd('P'))) p->SetValue(page);
    return line.Expand();
}

}  // namespace

// Only an escape whose character has a value is replaced; every other '&' is text.
TEST(Line, ExpandReplacesOnlyEscapesWithValues)
{
    struct Case {
        const char* text;
        const char* expanded;
    } const cases[] = {
        {"Seite &P", "Seite 3"},
        {"&P&P", "33"},
        {"R&D", "R&D"},
        {"/x/A&B.prj", "/x/A&B.prj"},
        {"end&", "end&"},
        {"&&P", "&3"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandWithPage(c.text, "3"), c.expanded) << c.text;
    EXPECT_EQ(ExpandWithPage("Seite &P", ""), "Seite &P");  // no value yet

    // Each '&' pairs with the character after it, even another '&': those at 1, 3 and 4 give 'P',
    // '&' and 'Q'. Without values the text stays unchanged.
    Line line("a&P&&Q&", 0);
    EXPECT_EQ(line.InquireEscCmds()->GetCount(), 3);  // 'P', '&', 'Q'; the trailing '&' has none
    EXPECT_EQ(line.GetExpandedText(), "a&P&&Q&");
}

TEST(Line, NthCharPosAndTabCount)
{
    EXPECT_EQ(Line::NthCharPos("a\tb\tc", 1, '\t'), 1);
    EXPECT_EQ(Line::NthCharPos("a\tb\tc", 2, '\t'), 3);
    EXPECT_EQ(Line::NthCharPos("a\tb\tc", 3, '\t'), -1);
    EXPECT_EQ(Line::NthCharPos("a\tb", 0, '\t'), -1);
    EXPECT_EQ(Line("a\tb\t", 0).GetNrOfTabs(), 2);
}

TEST(TabList, SetExtendingTab)
{
    // A stop only moves right, and later ones move by the same amount: 40 to 50 turns 70 into 80.
    // An index past the end fills the gap with zeros; a negative one changes nothing.
    struct Case {
        std::vector<int> before;
        int index;
        uint32_t position;
        std::vector<int> after;
    } const cases[] = {
        {{10, 40, 70}, 1, 50, {10, 50, 80}},
        {{10, 40, 70}, 1, 40, {10, 40, 70}},
        {{10, 40, 70}, 1, 30, {10, 40, 70}},
        {{}, 2, 50, {0, 0, 50}},
        {{10}, -1, 50, {10}},
    };
    for (const Case& c : cases) {
        TabList list(static_cast<int>(c.before.size()), c.before.data(), 1);
        list.SetExtendingTab(c.index, c.position);
        EXPECT_EQ(Stops(list), c.after) << c.index << " " << c.position;
    }
}

TEST(TabList, AccessAssignmentAndConversion)
{
    const int stops[] = {10, 40, 70};
    TabList list(3, stops, 5);
    EXPECT_EQ(list.GetTab(3), -1);
    EXPECT_EQ(list.GetTab(-1), -1);
    EXPECT_EQ(static_cast<int*>(list)[2], 70);

    TabList other(7);
    other.SetConstantTab(1, 25);
    list = other;  // replaces, keeping the offset
    EXPECT_EQ(Stops(list), (std::vector<int>{0, 25}));
    EXPECT_EQ(list.GetOffset(), 5);
    EXPECT_EQ(static_cast<int*>(TabList()), nullptr);
}

// Lines sharing a list widen it to the widest cell of each column plus the offset.
TEST(Line, CalcTabsOverASharedList)
{
    FakeDC dc;
    TabList shared(5);
    // With offset 5, "abcdef" puts the first stop at 60 + 5 = 65 and "x" the second at 65 + 10 + 5
    // = 80. "ab" would need only 25, and the last cell of a line sets no stop.
    Line lines[] = {Line("ab\tc", 0), Line("abcdef\tx\ty", 0), Line("\tz", 0), Line("plain", 0)};
    for (Line& line : lines) {
        line.SetTabs(&shared);
        line.CalcTabs(&dc);
    }
    EXPECT_EQ(Stops(shared), (std::vector<int>{65, 80}));

    lines[0].Print(&dc, 100, 0);
    EXPECT_EQ(dc.Ops(), (Ops{"TextOut(100,0,ab)", "TextOut(165,0,c)"}));
}

TEST(BorderLine, StopsForHeaderAndFooterParts)
{
    // On a page of 1000 the middle part is centred and the right one ends at the edge: "mid"
    // starts at (1000 - 30) / 2 = 485, "right" at 1000 - 50 = 950. With a single tab the second
    // part is centred.
    struct Case {
        std::string text;
        std::vector<int> stops;
    } const cases[] = {
        {"left\tmid\tright", {485, 950}},
        {"Title\tSeite 3", {465}},
        {"a\t\tzz", {500, 980}},  // empty middle part
        {"\tx", {}},              // tab first: printed from the left edge
        {"none", {}},
        {"a\t" + std::string(110, 'w'), {0}},         // wider than the page: stays at 0
        {"a\tb\t" + std::string(120, 'w'), {495, 0}},
    };
    FakeDC dc;
    for (const Case& c : cases) {
        BorderLine line(c.text.c_str());
        EXPECT_EQ(Stops(line.CalcTabs(&dc, 1000)), c.stops) << c.text;
    }
}

TEST(BorderLine, OwnsOnlyItsOwnTabList)
{
    // This list is on the stack, so a border line that copied the pointer and deleted it as its
    // own would free memory that never came from new.
    TabList shared;
    Line plain("y", 0);
    plain.SetTabs(&shared);
    BorderLine border(plain);
    EXPECT_EQ(border.GetTabs(), nullptr);
    border.SetTabs(new TabList);
    border = plain;
    EXPECT_EQ(border.GetTabs(), nullptr);
    EXPECT_EQ(border.GetText(), "y");
}

TEST(Line, Size)
{
    FakeDC dc;
    EXPECT_EQ(Line("abc", 0).Size(nullptr), CSize());
    EXPECT_EQ(Line("abc", 0).Size(&dc), CSize(30, 100));

    // With tabs the width covers the whole printed text, so centring works.
    TabList stops(1);
    stops.SetConstantTab(0, 100);
    Line tabbed("ab\tcd", 0);
    tabbed.SetTabs(&stops);
    EXPECT_EQ(tabbed.Size(&dc), CSize(120, 100));

    EXPECT_EQ(Bitmap(0xFFFFu, -100, -50, 0).Size(&dc), CSize(100, 50));
    EXPECT_EQ(Drawing(new VkGRectangle, 80, -40, 0).Size(nullptr), CSize(80, 40));
}

TEST(Line, OwnFontIsSelectedWhilePrinting)
{
    LOGFONT lf;
    std::strcpy(lf.lfFaceName, "Courier");
    Line line("x", 0);
    line.SetFont(&lf);
    EXPECT_EQ(line.IsFontAlreadySet(), 1);
    FakeDC dc;
    line.Print(&dc, 0, 0);
    ASSERT_EQ(dc.calls.size(), 1u);
    ASSERT_TRUE(dc.calls[0].logFont);
    EXPECT_STREQ(dc.calls[0].logFont->lfFaceName, "Courier");
    EXPECT_EQ(dc.GetCurrentFont(), nullptr);
}

namespace {

int g_treesDeleted = 0;

struct CountedRectangle : VkGRectangle {
    ~CountedRectangle() override { ++g_treesDeleted; }
};

}  // namespace

TEST(Drawing, CopiesShareOneTree)
{
    g_treesDeleted = 0;
    auto original = std::make_unique<Drawing>(new CountedRectangle, 100, 50, 0);
    Drawing copy(*original);
    original.reset();
    EXPECT_EQ(g_treesDeleted, 0);

    FakeDC dc;
    EXPECT_EQ(copy.Print(&dc, 10, 20), CSize(100, 50));
    EXPECT_EQ(dc.Ops(), (Ops{"FillRect(10,20,110,70)", "MoveTo(10,20)", "LineTo(110,20)", "LineTo(110,70)",
                             "LineTo(10,70)", "LineTo(10,20)"}));

    Drawing other(new CountedRectangle, 1, 1, 0);
    other = copy;  // other's tree loses its last user
    EXPECT_EQ(g_treesDeleted, 1);
    // Both objects already share one tree, so assigning to itself or to the other sharer must
    // leave the count at 1.
    other = other;
    copy = other;
    EXPECT_EQ(g_treesDeleted, 1);
    std::unique_ptr<Line> clone = copy.Clone();
    EXPECT_EQ(clone->Size(nullptr), CSize(100, 50));
}

TEST(BitmapLine, DrawsTheRegisteredPictureOnly)
{
    ASSERT_TRUE(plat::RegisterBitmap(0x0042, 2, 2, {0, 0, 0, 0}));
    // 0x20042 still finds the picture registered as 0x0042, as the bit above the low 16 does not
    // count. The unknown one reports its given size but draws nothing, so one StretchBitmap is
    // recorded.
    Bitmap known(0x20042, 200, 100, 0);
    Bitmap unknown(0x0043, 60, 30, 0);
    Bitmap copy(known);
    FakeDC dc;
    EXPECT_EQ(copy.Print(&dc, 5, 6), CSize(200, 100));
    EXPECT_EQ(unknown.Print(&dc, 0, 0), CSize(60, 30));
    EXPECT_EQ(dc.Ops(), (Ops{"StretchBitmap(5,6,205,106,2,2)"}));
    plat::UnregisterBitmap(0x0042);
}
