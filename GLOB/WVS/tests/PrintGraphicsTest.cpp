/*
 * Draws graphic objects onto a fake surface that records each call as text, and compares the
 * record with the expected calls. Positions are given as fractions of the rectangle passed to
 * Draw, and a group first narrows that rectangle to its own box before its members use it. Fonts
 * are looked up through the parents in the same tree.
 */
#include "PLATFORM/gdi/Font.h"
#include "PLATFORM/testing/FakeDC.h"
#include "WVS/print/GraphicShapes.h"

#include <gtest/gtest.h>

using plat::testing::FakeDC;
using Ops = std::vector<std::string>;

namespace {

// Each call uses a fresh surface, so the result holds the operations of this one drawing only.
Ops DrawInto(VkGObject& object, CRect rect)
{
    FakeDC dc;
    object.Draw(&dc, &rect);
    return dc.Ops();
}

}  // namespace

TEST(GraphicObjects, LinesAndRectangles)
{
    // Half the height between 100 and 200 gives y = 150, and the line spans the full width.
    VkGHLine hline(0.5f);
    EXPECT_EQ(DrawInto(hline, {100, 100, 300, 200}), (Ops{"MoveTo(100,150)", "LineTo(300,150)"}));

    VkGVLine vline(0.25f);
    EXPECT_EQ(DrawInto(vline, {0, 0, 400, 100}), (Ops{"MoveTo(100,0)", "LineTo(100,100)"}));

    // A mirrored box is drawn mirrored, not clamped.
    VkGLine mirrored(0.75f, 0, 0.25f, 1);
    EXPECT_DOUBLE_EQ(mirrored.GetBoundingBox().Width(), -0.5);
    EXPECT_EQ(DrawInto(mirrored, {0, 0, 100, 100}), (Ops{"MoveTo(75,0)", "LineTo(25,100)"}));
}

// The full box must hold 1.0 exactly, so the outline reaches the far corner.
TEST(GraphicObjects, FullRectangleReachesTheFarCorner)
{
    VkGRectangle full;
    EXPECT_DOUBLE_EQ(full.GetBoundingBox().Width(), 1.0);
    EXPECT_DOUBLE_EQ(full.GetBoundingBox().Height(), 1.0);
    EXPECT_EQ(DrawInto(full, {0, 0, 1000, 500}),
              (Ops{"MoveTo(0,0)", "LineTo(1000,0)", "LineTo(1000,500)", "LineTo(0,500)", "LineTo(0,0)"}));
}

TEST(GraphicObjects, NestedGroupsPlaceMembersInTheirBoxes)
{
    // The outer box turns 0 to 400 into 200 to 400, and the inner one halves that again to 300 to
    // 400. The line at fraction 0 therefore lies at y = 200.
    auto* inner = new VkCompositeGObject(new VkGBoundingBox(0.5f, 0.5f, 1, 1));
    auto* rect = new VkGRectangle;
    rect->SetID(7);
    inner->Add(rect);
    inner->SetID(5);
    VkCompositeGObject outer(new VkGBoundingBox(0.5f, 0.5f, 1, 1));
    outer.Add(new VkGHLine(0));
    outer.Add(inner);

    EXPECT_EQ(DrawInto(outer, {0, 0, 400, 400}),
              (Ops{"MoveTo(200,200)", "LineTo(400,200)",  // the line across the outer group's quarter
                   "MoveTo(300,300)", "LineTo(400,300)", "LineTo(400,400)", "LineTo(300,400)", "LineTo(300,300)"}));

    // The search goes down into nested groups and gives null for an id that nobody has.
    EXPECT_EQ(outer.GetComp(7), rect);
    EXPECT_EQ(outer.GetComp(5), inner);
    EXPECT_EQ(outer.GetComp(0), &outer);  // a group has id 0 when made
    EXPECT_EQ(outer.GetComp(9), nullptr);
    EXPECT_EQ(rect->GetParent(), inner);
    EXPECT_EQ(outer.IsComposite(), 1);
    EXPECT_EQ(rect->IsComposite(), 0);
}

TEST(GraphicObjects, TextUsesTheFontFoundUpTheTreeAndItsFlags)
{
    CFont groupFont;
    auto* inner = new VkCompositeGObject;
    auto* centred = new VkGText("mid");
    // DT_LEFT is 0 and DT_WORDBREAK is 16, so 16 is expected below. Half of 200 by 100 gives the
    // box up to (100,50).
    auto* placed = new VkGText(0, 0, 0.5f, 0.5f, "R&D", DT_LEFT | DT_WORDBREAK);
    inner->Add(centred);
    inner->Add(placed);
    VkCompositeGObject outer;
    outer.Add(inner);
    // Set on the outermost group after the texts were added, so they must find it two levels up
    // when they are drawn.
    outer.SetFont(&groupFont);

    FakeDC dc;
    CRect area(0, 0, 200, 100);
    outer.Draw(&dc, &area);
    ASSERT_EQ(dc.calls.size(), 2u);
    EXPECT_EQ(dc.calls[0].Str(), "DrawText(0,0,200,100,37,mid)");
    EXPECT_EQ(dc.calls[1].Str(), "DrawText(0,0,100,50,16,R&D)");
    EXPECT_EQ(dc.calls[0].font, &groupFont);
    EXPECT_EQ(dc.GetCurrentFont(), nullptr);  // selected back
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);

    // Without a font anywhere the surface's current font stays.
    CFont current;
    dc.SelectObject(&current);
    VkGText lone("x");
    lone.Draw(&dc, &area);
    EXPECT_EQ(dc.calls.back().font, &current);
}
