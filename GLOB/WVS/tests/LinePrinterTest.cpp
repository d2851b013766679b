#include "PLATFORM/testing/FakeDC.h"
#include "WVS/print/Drawing.h"
#include "WVS/print/GraphicShapes.h"
#include "WVS/print/LinePrinter.h"

#include <gtest/gtest.h>

#include <algorithm>

using plat::testing::FakeDC;
using Ops = std::vector<std::string>;

namespace {

// Text 100 high and 10 a character on a 1000 × 1000 page: with a header
// (offset 0) and a footer (offset 100) seven lines fit.
class Report : public ::testing::Test {
protected:
    void MakePrinter(int mapMode = MM_TEXT)
    {
        dc.SetPrintableArea(1000, 1000);
        dc.SetMapMode(mapMode);
        printer = std::make_unique<LinePrinter>(&dc);
    }

    void SetBorders(const char* header, const char* footer)
    {
        BorderLine head(header);
        BorderLine foot(footer);
        foot.SetVOffset(100);
        printer->SetHeader(head);
        printer->SetFooter(foot);
    }

    void AddLines(int count, const char* text = "x", LineAttribute attribute = 0)
    {
        for (int i = 0; i < count; ++i) printer->AddLine(Line(text, attribute));
    }

    std::vector<int> LinesPerPage()
    {
        std::vector<int> counts;
        for (int n = 1, pages = printer->GetNrOfPages(); n <= pages; ++n)
            counts.push_back(printer->GetPage(n)->GetLineCount());
        return counts;
    }

    // Texts drawn by printing page n.
    Ops Printed(int n)
    {
        dc.calls.clear();
        EXPECT_EQ(printer->PrintPage(n), 1);
        return dc.Ops("TextOut");
    }

    static bool Has(const Ops& ops, const std::string& op)
    {
        return std::find(ops.begin(), ops.end(), op) != ops.end();
    }

    FakeDC dc;
    std::unique_ptr<LinePrinter> printer;
};

}  // namespace

TEST_F(Report, PageDivision)
{
    struct Case {
        const char* name;
        int lines;
        std::vector<int> newPageAt;  // indexes of lines with the new-page bit
        bool borders;
        std::vector<int> perPage;
    } const cases[] = {
        {"by height", 20, {}, true, {7, 7, 6}},
        {"empty borders take their height", 20, {}, false, {8, 8, 4}},
        {"bit mid-page", 5, {2}, true, {2, 3}},
        {"bit twice in a row", 4, {1, 2}, true, {1, 1, 2}},
        {"bit on the first line", 3, {0}, true, {3}},
        {"bit after a break by height", 9, {7}, true, {7, 2}},
        {"no lines", 0, {}, true, {}},
    };
    for (const Case& c : cases) {
        MakePrinter();
        if (c.borders) SetBorders("head", "foot");
        for (int i = 0; i < c.lines; ++i) {
            const bool newPage = std::count(c.newPageAt.begin(), c.newPageAt.end(), i) > 0;
            printer->AddLine(Line("x", newPage ? kLineNewPage : 0));
        }
        EXPECT_EQ(LinesPerPage(), c.perPage) << c.name;
    }
    EXPECT_EQ(printer->PrintPage(1), 0);
}

TEST_F(Report, DivisionIsKeptAndExtended)
{
    MakePrinter();
    SetBorders("head", "foot");
    AddLines(10);
    EXPECT_EQ(printer->GetNrOfPages(), 2);
    Page* first = printer->GetPage(1);
    EXPECT_EQ(printer->GetNrOfPages(), 2);
    EXPECT_EQ(printer->GetPage(1), first);
    EXPECT_EQ(printer->GetPage(3), nullptr);

    AddLines(2);  // a new page after the last; the last one is not refilled
    EXPECT_EQ(LinesPerPage(), (std::vector<int>{7, 3, 2}));
    EXPECT_EQ(printer->PrintPage(4), 0);
}

TEST_F(Report, PageNumbersAndPlainAmpersands)
{
    MakePrinter();
    SetBorders("head", "Seite &P");
    AddLines(19);
    AddLines(1, "R&D");
    ASSERT_EQ(LinesPerPage(), (std::vector<int>{7, 7, 6}));
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(Has(Printed(n), "TextOut(0,900,Seite " + std::to_string(n) + ")")) << n;
    EXPECT_TRUE(Has(Printed(3), "TextOut(0,600,R&D)"));
}

TEST_F(Report, TabSetsLineUpAcrossPages)
{
    MakePrinter();
    SetBorders("head", "foot");
    AddLines(9, "a\tb");
    AddLines(1, "aaaaaaaaaa\tb");   // on page 2, widens the set for page 1 too
    AddLines(1, "c\td", kLineNewTabSet);
    AddLines(1, "cc\td");
    ASSERT_EQ(LinesPerPage(), (std::vector<int>{7, 5}));

    EXPECT_TRUE(Has(Printed(1), "TextOut(101,100,b)"));
    const Ops second = Printed(2);
    EXPECT_TRUE(Has(second, "TextOut(101,100,b)"));
    EXPECT_TRUE(Has(second, "TextOut(21,400,d)"));  // the new set is its own
    EXPECT_TRUE(Has(second, "TextOut(21,500,d)"));
}

TEST_F(Report, HeaderAndFooterPartsOnThePage)
{
    MakePrinter();
    SetBorders("left\tmid\tright", "Title\tSeite &P");
    AddLines(1);
    EXPECT_EQ(Printed(1), (Ops{"TextOut(0,0,left)", "TextOut(485,0,mid)", "TextOut(950,0,right)",
                               "TextOut(0,100,x)", "TextOut(0,900,Title)", "TextOut(465,900,Seite 1)"}));
}

// With the y axis up the page's height is negative: lines still advance
// down the paper, and the footer ends at the bottom edge.
TEST_F(Report, UpwardYAxis)
{
    MakePrinter(MM_LOMETRIC);
    EXPECT_EQ(printer->GetOutputRect(), CRect(0, 0, 1000, -1000));
    SetBorders("H", "F");
    printer->AddLine(Line("l1", 0));
    printer->AddLine(Line("l2", 0));
    EXPECT_EQ(Printed(1), (Ops{"TextOut(0,0,H)", "TextOut(0,-100,l1)", "TextOut(0,-200,l2)", "TextOut(0,-900,F)"}));
}

// A line taller than an empty page gets a page of its own and is printed at
// its top; division carries on with the next line.
TEST_F(Report, LineTallerThanAPage)
{
    MakePrinter();
    SetBorders("head", "foot");
    printer->AddLine(Line("a", 0));
    printer->AddLine(Drawing(new VkGRectangle, 500, 2000, 0));
    printer->AddLine(Line("b", 0));
    EXPECT_EQ(LinesPerPage(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(printer->GetNrOfPages(), 3);

    dc.calls.clear();
    EXPECT_EQ(printer->PrintPage(2), 1);
    EXPECT_EQ(dc.Ops("FillRect"), (Ops{"FillRect(0,100,500,2100)"}));
    EXPECT_TRUE(Has(Printed(3), "TextOut(0,100,b)"));
}

// A centred line with tabs is centred on its whole printed width.
TEST_F(Report, CentredTabbedLine)
{
    MakePrinter();
    printer->AddLine(Line("ab\tcd", kLineCentred));
    EXPECT_EQ(Printed(1), (Ops{"TextOut(479,100,ab)", "TextOut(500,100,cd)"}));
}
