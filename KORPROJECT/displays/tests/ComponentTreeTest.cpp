/*
 * Builds small trees of display components and checks how they are created, shown, laid out,
 * hit-tested, deleted, resized and fed with mouse events and values. The fixture puts a recording
 * root composite into a shown host widget; tests hang composites and elements below it with Add,
 * then call Create and, where pixel positions matter, Layout. The tree works with plain pointers,
 * while the fixture keeps the components alive in a list of its own. Several tests therefore look
 * at what happens when a component leaves the tree or is deleted while others remain.
 */
#include "KORPROJECT/displays/DsplCpst.h"
#include "KORPROJECT/displays/DsplElem.h"
#include "KORPROJECT/displays/tests/DisplayTestSupport.h"
#include "PLATFORM/testing/TempDir.h"
#include "VASKO32/quantity/RbUnit.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using displays::testing::LogCapture;
using plat::testing::TempDirTest;

// A display manager stand-in: the root composite in a host window, which
// records the events that reach it.
class Root : public DsplCpst {
public:
    int OnElemLButtonDown(int x, int y, DsplComp* source) override
    {
        // The coordinates are recorded as they arrive, so a test can tell whether they were
        // converted on the way up.
        events.push_back("L " + std::to_string(x) + "," + std::to_string(y) + " " + source->GetName());
        return 1;
    }
    int OnElemLButtonDblClk(int x, int y, DsplComp* source) override
    {
        events.push_back("D " + std::to_string(x) + "," + std::to_string(y) + " " + source->GetName());
        return 1;
    }
    std::vector<std::string> events;
};

// A root of 800 × 500 client pixels in a shown host.
class ComponentTreeTest : public TempDirTest {
protected:
    ComponentTreeTest()
    {
        host.resize(900, 600);
        host.show();
        root.SetHostWindow(&host);
        // The frame takes its width from both sides, so it is added twice to leave exactly 800 ×
        // 500 for the children. With a frame of 4 pixels the outer size is 808 × 508.
        root.SetRect(CRect(0, 0, 800 + 2 * DsplCpst::kFrameWidth, 500 + 2 * DsplCpst::kFrameWidth));
        root.SetName("root");
    }

    template <class T>
    T* Add(DsplCpst& parent, const std::string& name, const CRect& rel)
    {
        // When the vector grows it moves the owning pointers, not the components, so pointers
        // handed out earlier stay valid until their entry is erased.
        owned.push_back(std::make_unique<T>());
        T* comp = static_cast<T*>(owned.back().get());
        comp->SetName(name);
        parent.AddDspl(comp, name, rel);
        return comp;
    }

    static CRect RectOf(const DsplComp& comp)
    {
        CRect r;
        comp.GetRect(r);
        return r;
    }

    static void Send(QWidget* target, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButton button)
    {
        // A move names no button of its own but still reports the left one as held, which is what
        // makes it a drag. After a release no button is held.
        QMouseEvent event(type, local, global, button, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        // The event is delivered directly and handled before the call returns, so results can be
        // checked on the next line. No hit test takes place: the target gets the event even if a
        // child covers the point.
        QApplication::sendEvent(target, &event);
    }

    // Declared before the root and therefore destroyed after it, so the window given to the root
    // outlives the root.
    QWidget host;
    Root root;
    // Children go after the root, as their creators delete them.
    std::vector<std::unique_ptr<DsplComp>> owned;
};

// The counter holds the last id given, so 0 makes the next id 1. From 32765 the next ids are 32766
// and 32767, and after that 32767 is handed out again instead of overflowing.
TEST(ComponentIds, CountUpAndStopAt32767)
{
    DsplComp::SetIdCounter(0);
    EXPECT_EQ(DsplElem().GetId(), 1);
    EXPECT_EQ(DsplElem().GetId(), 2);
    DsplComp::SetIdCounter(32765);
    EXPECT_EQ(DsplElem().GetId(), 32766);
    EXPECT_EQ(DsplCpst().GetId(), 32767);
    EXPECT_EQ(DsplElem().GetId(), 32767);
    // The counter is shared by the whole process; left at its end, it would give all later
    // components the same id.
    DsplComp::SetIdCounter(0);
}

// A composite child comes and goes with its parent; a leaf stays hidden until
// shown.
TEST_F(ComponentTreeTest, CreateShowHideRules)
{
    // Without a parent there is nothing to create the window in, so both calls report 0.
    DsplElem orphan;
    EXPECT_EQ(orphan.Create(), 0);
    EXPECT_EQ(orphan.Show(), 0);

    auto* inner = Add<DsplCpst>(root, "inner", {0, 0, 500, 500});
    auto* leaf = Add<DsplElem>(*inner, "leaf", {0, 0, 1000, 1000});
    EXPECT_EQ(root.Create(), 1);
    EXPECT_EQ(root.Create(), 1);
    // IsVisible is the component's own answer and isVisible is the one of the Qt widget; both are
    // checked because they must agree.
    EXPECT_TRUE(root.IsVisible() && inner->IsVisible() && inner->isVisible());
    EXPECT_TRUE(leaf->IsCreated());
    EXPECT_FALSE(leaf->IsVisible() || leaf->isVisible());

    // Once shown, the leaf follows the root: hiding the root hides it too, and showing the root
    // brings it back without another Show.
    EXPECT_EQ(leaf->Show(), 1);
    EXPECT_TRUE(leaf->isVisible());
    EXPECT_EQ(root.Hide(), 1);
    EXPECT_FALSE(inner->IsVisible() || leaf->IsVisible() || root.isVisible());
    EXPECT_EQ(root.Hide(), 0);  // already hidden
    EXPECT_EQ(root.Show(), 1);
    EXPECT_TRUE(leaf->isVisible() && inner->isVisible());

    // Destroying the composite also detaches its widget from the parent. A second Destroy returns
    // 0 here, while a leaf returns 1 again.
    EXPECT_EQ(inner->Destroy(), 1);
    EXPECT_FALSE(inner->IsCreated());
    EXPECT_EQ(inner->parentWidget(), nullptr);
    EXPECT_EQ(inner->Destroy(), 0);
    EXPECT_EQ(leaf->Destroy(), 1);
    EXPECT_EQ(leaf->Destroy(), 1);  // nothing left to destroy
}

// Each side is the client size times the thousandths divided by 1000, with the fraction cut off.
// In the last row 333 of 800 gives 266.4, so 266, and 667 of 500 gives 333.5, so 333.
TEST_F(ComponentTreeTest, LayoutInThousandthsOfTheClientArea)
{
    const struct {
        CRect rel, rect;
    } rows[] = {
        {{0, 0, 1000, 1000}, {0, 0, 800, 500}},
        {{500, 0, 1000, 500}, {400, 0, 800, 250}},
        {{1, 1, 999, 999}, {0, 0, 799, 499}},  // truncated toward zero
        {{333, 667, 334, 668}, {266, 333, 267, 334}},
    };
    std::vector<DsplElem*> leaves;
    for (const auto& row : rows) leaves.push_back(Add<DsplElem>(root, "leaf", row.rel));
    root.Layout();  // before creation: no client area, nothing happens
    EXPECT_EQ(RectOf(*leaves[0]), CRect());
    root.Create();
    root.Layout();
    for (size_t i = 0; i < leaves.size(); ++i) {
        const CRect r = rows[i].rect;
        EXPECT_EQ(RectOf(*leaves[i]), r) << i;
        // The stored rectangle counts from the parent's client area, the widget geometry from its
        // outer corner, hence the 4 pixels of frame.
        EXPECT_EQ(leaves[i]->geometry(), QRect(r.left + 4, r.top + 4, r.Width(), r.Height())) << i;
    }
}

// Depth 0 yields the component itself and each further step goes down one level. A leaf ends the
// descent early, so "right" is also the answer at depth 2. A composite without a child under the
// point gives null: the leaf is 246 pixels high, so y 400 misses it. Right edges are exclusive, so
// x 400 belongs to "right" and x 800 to nobody.
TEST_F(ComponentTreeTest, ChildFromPointDescendsByDepth)
{
    auto* left = Add<DsplCpst>(root, "left", {0, 0, 500, 1000});
    auto* leaf = Add<DsplElem>(*left, "leaf", {0, 0, 1000, 500});
    auto* right = Add<DsplElem>(root, "right", {500, 0, 1000, 1000});
    root.Create();
    root.Layout();  // left 400 × 500 (client 392 × 492), right from x 400
    const struct {
        int x, y, depth;
        DsplComp* hit;
    } rows[] = {
        {10, 10, 0, &root}, {10, 10, 1, left},  {10, 10, 2, leaf},   {10, 400, 2, nullptr},
        {400, 10, 1, right}, {400, 10, 2, right}, {399, 499, 1, left}, {800, 10, 1, nullptr},
    };
    for (const auto& row : rows)
        EXPECT_EQ(root.ChildFromPoint(row.x, row.y, row.depth), row.hit) << row.x << "," << row.y << " " << row.depth;
}

// Two composites share the last id. Deleting the second unhooks its own
// entry, not the first one's; laying out afterwards touches only the first
// (clean in the address-sanitizer build).
TEST_F(ComponentTreeTest, CompositesSharingAnIdUnhookThemselves)
{
    // The next id is 32767, and the composite after it gets the same one. The counter goes back to
    // 0 before the leaf is made, so only these two collide.
    DsplComp::SetIdCounter(32766);
    auto* first = Add<DsplCpst>(root, "first", {0, 0, 500, 1000});
    auto* second = Add<DsplCpst>(root, "second", {500, 0, 1000, 1000});
    DsplComp::SetIdCounter(0);
    ASSERT_EQ(first->GetId(), 32767);
    ASSERT_EQ(second->GetId(), 32767);
    Add<DsplElem>(*second, "leaf", {0, 0, 1000, 1000});
    root.Create();
    const LogCapture log(tmp);
    EXPECT_EQ(second->DelDspl(), 1);
    EXPECT_EQ(second->GetCount(), 0);
    EXPECT_EQ(root.GetCount(), 1);
    EXPECT_EQ(root.FindDspl("first"), first);
    EXPECT_EQ(root.FindDspl("second"), nullptr);
    // Add appends in order, so entry 1 is the second composite. It may only be freed after DelDspl
    // has taken it out of the root, as Layout walks the root's entries.
    owned.erase(owned.begin() + 1);  // the second composite goes
    root.Layout();
    EXPECT_EQ(RectOf(*first), CRect(0, 0, 400, 500));
    EXPECT_NE(log.Text().find("End [32767]DsplCpst::DelDspl()=TRUE"), std::string::npos);
}

TEST_F(ComponentTreeTest, DeletionByIdAndName)
{
    auto* inner = Add<DsplCpst>(root, "inner", {0, 0, 500, 500});
    auto* leaf = Add<DsplElem>(root, "leaf", {500, 0, 1000, 500});
    Add<DsplElem>(*inner, "deep", {0, 0, 1000, 1000});
    // "deep" hangs below "inner", not directly below the root, so the search has to go down a
    // level; it was the third component added.
    EXPECT_EQ(root.FindDeepByName("deep"), owned[2].get());
    const LogCapture log(tmp);
    EXPECT_EQ(root.DelDspl("x"), 0);
    EXPECT_EQ(root.GetCount(), 2);
    EXPECT_EQ(root.DelDspl(inner->GetId()), 1);  // its own unhook finds no entry and still succeeds
    EXPECT_EQ(root.GetCount(), 1);
    EXPECT_EQ(inner->GetCount(), 0);
    EXPECT_EQ(root.DelDspl(std::string("leaf")), 1);
    EXPECT_EQ(root.GetCount(), 0);
    EXPECT_EQ(root.FindDsplById(leaf->GetId()), nullptr);
    // Each line is searched for on its own, so the order of the trace lines is not checked.
    const std::string text = log.Text();
    for (const char* line : {"Start DsplCpst::DelDspl(x)", "\tdelete DsplCpst", "\tdelete 1 DsplElem",
                             "\t\tdelete DsplEleInfo[0]", "Start DsplCpst::DelDspl(leaf)"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// Dragging the right edge of the frame past the parent's edge stops there,
// and the new place is kept in thousandths.
TEST_F(ComponentTreeTest, ResizeByTheFrameStaysInsideTheParent)
{
    auto* inner = Add<DsplCpst>(root, "inner", {0, 0, 500, 500});
    root.Create();
    root.Layout();
    ASSERT_EQ(inner->geometry(), QRect(4, 4, 400, 250));
    // The widget is 400 wide with a frame of 4, so x 398 lies on the right edge, and y 100 is far
    // from the corners.
    const QPoint band(398, 100);
    Send(inner, QEvent::MouseButtonPress, band, {1000, 1000}, Qt::LeftButton);
    // Only the global position changes, since the drag is measured on the screen: 200 to the right
    // makes the width 600.
    Send(inner, QEvent::MouseMove, band, {1200, 1000}, Qt::NoButton);
    EXPECT_EQ(inner->geometry(), QRect(4, 4, 600, 250));
    EXPECT_EQ(RectOf(*inner), CRect(0, 0, 600, 250));
    // 900 to the right of the press would give a width of 1300; the parent's client width of 800
    // is the limit. In thousandths that is 1000 across and 250 of 500, so 500, down.
    Send(inner, QEvent::MouseMove, band, {1900, 1000}, Qt::NoButton);
    Send(inner, QEvent::MouseButtonRelease, band, {1900, 1000}, Qt::LeftButton);
    EXPECT_EQ(inner->geometry(), QRect(4, 4, 800, 250));
    CRect rel;
    inner->GetRelRect(rel);
    EXPECT_EQ(rel, CRect(0, 0, 1000, 500));
    EXPECT_TRUE(root.events.empty());  // a press on the frame is no element event
}

// Events climb unchanged from the pressed component to the root.
TEST_F(ComponentTreeTest, MouseEventsClimbTheTree)
{
    auto* inner = Add<DsplCpst>(root, "inner", {0, 0, 500, 500});
    auto* leaf = Add<DsplElem>(*inner, "leaf", {0, 0, 1000, 1000});
    root.Create();
    root.Layout();
    leaf->Show();
    Send(leaf, QEvent::MouseButtonPress, {7, 9}, {0, 0}, Qt::LeftButton);
    Send(leaf, QEvent::MouseButtonDblClick, {7, 9}, {0, 0}, Qt::LeftButton);
    // A composite reports client coordinates, so its frame of 4 is taken off: 14,24 becomes 10,20.
    // The leaf's 7,9 stays as it is.
    Send(inner, QEvent::MouseButtonPress, {14, 24}, {0, 0}, Qt::LeftButton);  // client point 10,20
    EXPECT_EQ(root.events, (std::vector<std::string>{"L 7,9 leaf", "D 7,9 leaf", "L 10,20 inner"}));
}

TEST_F(ComponentTreeTest, ValuesInTheShownUnitAndForwardedByCapability)
{
    auto* leaf = Add<DsplElem>(root, "leaf", {0, 0, 500, 500});
    auto* button = Add<DsplElem>(root, "button", {500, 0, 1000, 500});
    // With the text capability alone the button is passed over when the root hands values down, so
    // it still reads 0 below.
    button->SetCapabilities(kCapText);
    root.Create();
    EXPECT_EQ(root.SetValue(VkValue(230000.0f, VkTime(100, 5)), 5, 1), 1);
    RbUnit kilovolt("Kilovolt", "kV", 0.001, 0);
    // The unit is set after the value has arrived and still applies to it: 230000 × 0.001 = 230.
    leaf->SetUnit(&kilovolt);
    EXPECT_FLOAT_EQ(leaf->GetValue(5).GetValue(), 230.0f);
    EXPECT_EQ(leaf->GetValue(5).GetTimestamp().GetStdTimeMSec(), 5);
    EXPECT_FLOAT_EQ(leaf->GetValue(4).GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(leaf->GetValue(6).GetValue(), 0.0f);  // past the end: a default value
    EXPECT_FLOAT_EQ(button->GetValue(5).GetValue(), 0.0f);
    // Shrinking to two values drops index 5, which then reads as a default value.
    leaf->SetNbOfValues(2);
    EXPECT_FLOAT_EQ(leaf->GetValue(5).GetValue(), 0.0f);
}

// The composite goes first: its destructor hands the child windows back, so
// the children's owner can still delete them.
TEST_F(ComponentTreeTest, CompositeDeletedBeforeItsChildren)
{
    // Held outside the fixture's list, because the test itself decides the order of deletion.
    auto inner = std::make_unique<DsplCpst>();
    auto leaf = std::make_unique<DsplElem>();
    root.AddDspl(inner.get(), "inner", CRect(0, 0, 500, 500));
    inner->AddDspl(leaf.get(), "leaf", CRect(0, 0, 1000, 1000));
    root.Create();
    // The root must let go of the composite before it is freed. A Qt parent deletes its child
    // widgets, so the leaf must have no parent left by then, or resetting it below would delete it
    // twice.
    root.DelDspl(inner->GetId());
    inner.reset();
    EXPECT_EQ(leaf->parentWidget(), nullptr);
    leaf.reset();
}

}  // namespace
