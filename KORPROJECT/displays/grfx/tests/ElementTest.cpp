/*
 * Tests a single indicator: how values travel from a delivery thread through its slots to its
 * controls, how its controls are laid out, and how it reports presses, moves and new properties.
 * Most tests write a layout, open a shown dialog over it and set values on the fixture device,
 * usually from a second thread. That thread is joined before the event loop runs, and the test
 * then waits for the value sent last before it checks the others. Tests of sizes and presses build
 * an element by hand instead.
 */
#include "KORPROJECT/displays/DsplElemProxy.h"
#include "KORPROJECT/displays/grfx/GrfxDlg.h"
#include "KORPROJECT/displays/grfx/GrfxElem.h"
#include "KORPROJECT/displays/grfx/tests/DisplayTestSupport.h"
#include "KORPROJECT/indicators/TextCtrl.h"
#include "KORPROJECT/indicators/TnAnaCtrl.h"
#include "KORPROJECT/indicators/TnEnergyValCtrl.h"
#include "KORPROJECT/indicators/TnHarmonicCtrl.h"
#include "KORPROJECT/indicators/TnTxtValCtrl.h"
#include "PLATFORM/testing/FakeDC.h"
#include "VASKO32/channel/VkChnGroup.h"
#include "VASKO32/quantity/VkQuantity.h"

#include <QTest>

#include <atomic>
#include <thread>

namespace grfx::testing {
namespace {

// Three channels of the same voltage; their values arrive in slots 0, 1 and 2 in this order.
const uint32_t kMean = ChannelId(400, 0);
const uint32_t kMin = ChannelId(400, 3);
const uint32_t kMax = ChannelId(400, 6);

class ElementTest : public DisplayTest {
protected:
    // A shown one-device dialog whose layout holds one indicator per entry.
    GrfxDlg& Open(const std::vector<LayoutEntry>& entries)
    {
        // Written before the dialog is built, so that the indicators come from the file. The
        // entries are numbered as they are in the vector, and Element(i) follows that order.
        tmp.Write("DEV1.lay", LayoutText(std::to_string(entries.size()), entries));
        dialog = std::make_unique<GrfxDlg>(&devices, OneDevice(), false, nullptr, layout);
        dialog->resize(800, 600);
        dialog->show();
        return *dialog;
    }
    // The dialog owns the element; the pointer is no longer valid once the element has been
    // removed or Open has been called again.
    GrfxElem* Element(size_t i) { return dialog->Elements().at(i).get(); }

    // As a member of the derived fixture it is destroyed before the devices and device lists of
    // the base, to which it was given pointers.
    std::unique_ptr<GrfxDlg> dialog;
};

// The three entries lie in different quarters of the display, so they can be opened together
// without overlapping. Their display types 1, 3 and 5 stand for meter with digital value,
// harmonics chart and energy counter.
LayoutEntry Voltage()
{
    return {"0,0,500,500", "1", "26214400", "0.", "230.", "V", "1"};
}
LayoutEntry Harmonics()
{
    return {"500,0,1000,500", "1", std::to_string(ChannelId(500, 1)), "0.", "10.", "%", "3"};
}
LayoutEntry Energy()
{
    return {"0,500,500,1000", "1", std::to_string(ChannelId(440, 0)), "0.", "1000.", "Wh", "5"};
}

TEST_F(ElementTest, ValuesFromADeliveryThreadReachSlotsAndControlsOnTheGuiThread)
{
    Open({Voltage()});
    GrfxElem* elem = Element(0);
    std::thread delivery([this] {
        for (int round = 1; round <= 50; ++round) {
            device->SetValue(kMean, 200.0f + round);
            device->SetValue(kMin, 100.0f + round);
            device->SetValue(kMax, 300.0f + round);
        }
    });
    delivery.join();
    // The maximum is sent last in each round, so once 350 has arrived the final mean and minimum
    // are there too. It lies above the range of 230: the controls keep the value itself and do not
    // cut it to the range.
    ASSERT_TRUE(ProcessUntil([&] { return elem->Meter()->GetValue(2).GetValue() == 350.0f; }));
    const float expected[] = {250.0f, 150.0f, 350.0f};
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(elem->GetSlotValue(slot).GetValue(), expected[slot]) << slot;
        EXPECT_EQ(elem->Meter()->GetValue(slot).GetValue(), expected[slot]) << slot;
        EXPECT_EQ(elem->Digital()->GetValue(slot).GetValue(), expected[slot]) << slot;
    }
}

// Blue pixels (the needle of the first value) in the left and the right
// quarter; the short end behind the pivot stays in the middle half.
std::pair<int, int> BlueLeftAndRight(const QImage& image)
{
    std::pair<int, int> count{0, 0};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(0, 0, 255)) {
                if (x < image.width() / 4)
                    ++count.first;
                else if (x >= image.width() * 3 / 4)
                    ++count.second;
            }
    return count;
}

// The meter starts at 0: its needle stands at the left end of 0..230 before
// any value has come, and moves once one has.
TEST_F(ElementTest, TheMeterShowsItsNeedleAtZeroBeforeTheFirstValue)
{
    Open({Voltage()});
    TnAnaCtrl* meter = Element(0)->Meter();
    ASSERT_TRUE(meter->isVisible());
    const auto [left, right] = BlueLeftAndRight(meter->grab().toImage());
    // More than ten pixels are asked for, so that a few stray ones cannot pass as a needle.
    EXPECT_GT(left, 10);
    EXPECT_EQ(right, 0);

    // 220 of 230 is about 96 percent of the scale, far enough to bring the needle into the right
    // quarter.
    device->SetValue(kMean, 220.0f);
    ASSERT_TRUE(ProcessUntil([&] { return meter->GetValue(0).GetValue() == 220.0f; }));
    const auto [leftAfter, rightAfter] = BlueLeftAndRight(meter->grab().toImage());
    EXPECT_EQ(leftAfter, 0);
    EXPECT_GT(rightAfter, 10);
}

// Each value counts: the energy control adds every one of them up.
TEST_F(ElementTest, AnEnergyIndicatorFeedsOnlyItsCounterAndTheCountGrows)
{
    Open({Energy()});
    GrfxElem* elem = Element(0);
    std::thread delivery([this] {
        for (float value : {1.0f, 2.0f, 3.5f}) device->SetValue(ChannelId(440, 0), value);
    });
    delivery.join();
    // GetValue gives the latest value, 3.5, and not the count, so the count has to be read from
    // what the control draws.
    ASSERT_TRUE(ProcessUntil([&] { return elem->Energy()->GetValue(0).GetValue() == 3.5f; }));
    plat::testing::FakeDC dc(6, 10);
    dc.SetPrintableArea(1000, 1000, 96);
    elem->Energy()->Draw(&dc);
    bool countShown = false;
    // 1 + 2 + 3.5 is 6.5, drawn with two decimals. Had an intermediate value been skipped or
    // merged with the next, the sum would be smaller.
    for (const auto& call : dc.calls) countShown |= call.text == "6.50";
    EXPECT_TRUE(countShown) << "the count is the sum of the three values";
    // The controls of the other display types exist as objects, but they get no window and no
    // values.
    EXPECT_EQ(elem->Meter()->GetValue(0).GetValue(), 0.0f);
    EXPECT_EQ(elem->Digital()->GetValue(0).GetValue(), 0.0f);
    EXPECT_FALSE(elem->Meter()->IsCreated());
    EXPECT_FALSE(elem->Digital()->IsCreated());
    EXPECT_TRUE(elem->Energy()->IsCreated());
}

// Minima and maxima of harmonics have link ids of mean orders 1 and 2.
TEST_F(ElementTest, HarmonicsMinimaAndMaximaLeaveTheMeansOfOrdersOneAndTwo)
{
    Open({Harmonics()});
    GrfxElem* elem = Element(0);
    std::thread delivery([this] {
        for (uint32_t phase = 0; phase < 3; ++phase) {
            device->SetValue(ChannelId(500 + phase, 1), 10.0f * phase + 1);
            device->SetValue(ChannelId(500 + phase, 2), 10.0f * phase + 2);
            // 99 and 98 differ from all the means, which end at 22, so an extreme that landed in
            // the slot of a mean would be noticed.
            device->SetValue(ChannelId(500 + phase, 41), 99.0f);
            device->SetValue(ChannelId(500 + phase, 82), 98.0f);
        }
    });
    delivery.join();
    TnHarmonicCtrl* chart = elem->Harmonics();
    // The last value sent is index 82 of the third phase: 2 × 120 + 82 is slot 322.
    ASSERT_TRUE(ProcessUntil([&] { return chart->GetValue(2 * 120 + 82).GetValue() == 98.0f; }));
    for (int phase = 0; phase < 3; ++phase) {
        EXPECT_EQ(chart->GetValue(phase * 120 + 1).GetValue(), 10.0f * phase + 1) << phase;
        EXPECT_EQ(chart->GetValue(phase * 120 + 2).GetValue(), 10.0f * phase + 2) << phase;
        EXPECT_EQ(chart->GetValue(phase * 120 + 41).GetValue(), 99.0f) << phase;
        EXPECT_EQ(elem->GetSlotValue(phase * 120 + 82).GetValue(), 98.0f) << phase;
    }
}

TEST_F(ElementTest, ChildRectanglesFollowTheDisplayType)
{
    struct Case {
        LayoutEntry entry;
        std::vector<std::pair<std::string, CRect>> children;
    };
    // All rectangles are in thousandths of the element. The label takes the top tenth, and the
    // other controls share the rest from top to bottom without overlapping.
    const CRect label(1, 1, 999, 100);
    const std::vector<Case> cases{
        {Voltage(), {{"Text", label}, {"Ana", {1, 100, 999, 666}}, {"Digi", {1, 667, 999, 999}}}},
        {Harmonics(), {{"Text", label}, {"Harmonics", {1, 100, 999, 999}}}},
        {Energy(), {{"Text", label}, {"Energy", {1, 100, 999, 800}}, {"Button", {1, 801, 999, 999}}}},
    };
    Open({cases[0].entry, cases[1].entry, cases[2].entry});
    for (size_t i = 0; i < cases.size(); ++i) {
        GrfxElem* elem = Element(i);
        // The count is checked as well, since looking up the expected names would not reveal an
        // additional child.
        ASSERT_EQ(elem->GetCount(), static_cast<int>(cases[i].children.size())) << i;
        for (const auto& [name, rect] : cases[i].children) {
            DsplComp* child = elem->FindDspl(name);
            ASSERT_NE(child, nullptr) << name;
            CRect rel;
            child->GetRelRect(rel);
            EXPECT_EQ(rel, rect) << name;
            EXPECT_TRUE(child->IsCreated()) << name;
            EXPECT_FALSE(child->geometry().isEmpty()) << name << ": laid out once the display is created";
        }
    }
}

TEST_F(ElementTest, ANewElementTakesTheDefaultSizeOfItsDisplayType)
{
    struct Case {
        int displayType;
        CRect expected;
    };
    // The first six types replace the rectangle set below, including its position; type 7 has no
    // default size and keeps 10,20,30,40.
    const Case cases[] = {{1, {0, 0, 160, 320}}, {2, {0, 0, 160, 320}}, {3, {0, 0, 200, 160}},
                          {4, {0, 0, 200, 160}}, {5, {0, 0, 180, 180}}, {6, {0, 0, 180, 180}},
                          {7, {10, 20, 30, 40}}};
    GrfxDlg dlg(&devices, OneDevice(), false, nullptr, layout);
    for (const Case& c : cases) {
        // The element takes over the proxy, so the result is read back through the element and not
        // from this pointer.
        auto proxy = std::make_unique<DsplElemProxy>();
        proxy->SetRect(10, 20, 30, 40);
        proxy->SetDisplayKind(c.displayType);
        GrfxElem elem(&dlg);
        elem.BindChannel(voltage, std::move(proxy), true);
        CRect rect;
        elem.GetProxy()->GetRect(rect);
        EXPECT_EQ(rect, c.expected) << c.displayType;
    }
}

// Records what reaches the manager instead of acting on it.
class RecordingManager : public ActionManager {
public:
    RecordingManager() : ActionManager(nullptr, nullptr) {}
    void OnActionRButtonDown(int x, int y, DsplComp* elem) override { right = {x, y, elem}; }
    void OnActionLButtonDown(int x, int y, DsplComp* elem) override { left = {x, y, elem}; }
    struct Press {
        // A press can lie at 0,0, so -1 and a null element stand for no press.
        int x = -1, y = -1;
        DsplComp* elem = nullptr;
    };
    Press right, left;
};

TEST_F(ElementTest, APressOnTheMeterReachesTheManagerInElementCoordinates)
{
    GrfxDlg dlg(&devices, OneDevice(), false, nullptr, layout);
    auto proxy = std::make_unique<DsplElemProxy>();
    proxy->SetDisplayKind(1);
    GrfxElem elem(&dlg);
    elem.BindChannel(voltage, std::move(proxy), true);
    QWidget host;
    host.resize(808, 508);
    RecordingManager manager;
    // Inserted before the manager is created, so that Create has an element to build controls for.
    elem.Insert(&manager, CRect());
    manager.Create(&host, CRect(0, 0, 808, 508));
    manager.Show();
    host.show();

    CRect meter;
    // The position within the element is known only now that the control has been created and laid
    // out.
    elem.Meter()->GetRect(meter);
    QTest::mouseClick(elem.Meter(), Qt::RightButton, {}, QPoint(10, 12));
    // The manager is given the element and not the meter that was clicked, and the point is
    // shifted by the meter's corner: a click at 10, 12 arrives as left + 10, top + 12.
    EXPECT_EQ(manager.right.elem, &elem);
    EXPECT_EQ(manager.right.x, meter.left + 10);
    EXPECT_EQ(manager.right.y, meter.top + 12);
    QTest::mouseClick(elem.Digital(), Qt::LeftButton, {}, QPoint(3, 4));
    CRect digital;
    elem.Digital()->GetRect(digital);
    EXPECT_EQ(manager.left.elem, &elem);
    EXPECT_EQ(manager.left.x, digital.left + 3);
    EXPECT_EQ(manager.left.y, digital.top + 4);
    // The manager and the host are declared after the element and go first, so the element is
    // taken out of the manager while both still exist.
    elem.Destroy(&manager);
}

TEST_F(ElementTest, MovingAnElementMarksTheLayoutChanged)
{
    GrfxDlg& dlg = Open({Voltage()});
    // Opening alone must leave the layout unchanged, otherwise the check after the move would
    // prove nothing.
    ASSERT_FALSE(dlg.IsChanged());
    Element(0)->move(Element(0)->pos() + QPoint(20, 10));
    EXPECT_TRUE(dlg.IsChanged());
}

// The caption draws the label's text: the new quantity must show there.
TEST_F(ElementTest, NewPropertiesRenameTheCaption)
{
    VkChnGroup* current = device->AddGroup(CurrentL1());
    Open({Voltage()});
    GrfxElem* elem = Element(0);
    EXPECT_EQ(elem->Label()->GetText(), "Netz: Spannung L1");
    RbUnit* kiloampere = current->GetQuantity()->GetUnit(1);
    // One call replaces channel, range and unit; the caption, the proxy and the meter must all
    // follow.
    elem->SetProperties(current, VkRange(0, 2), kiloampere);
    EXPECT_EQ(elem->Label()->GetText(), "Netz: Strom L1");
    EXPECT_EQ(elem->GetProxy()->GetUnit(), kiloampere);
    EXPECT_EQ(elem->GetProxy()->GetShowRange(), VkRange(0, 2));
    EXPECT_EQ(elem->Meter()->GetUnit(), kiloampere);

    elem->SetProperties(current, VkRange(0, 9), nullptr);  // no unit: nothing changes
    // The range is still 0..2 and not 0..9, so the call was refused as a whole and not carried out
    // in part.
    EXPECT_EQ(elem->GetProxy()->GetShowRange(), VkRange(0, 2));
}

TEST_F(ElementTest, AnElementDeletedWhileValuesArriveGoesCleanly)
{
    // Both elements show the same channel, so values keep arriving for the second while the first
    // is removed.
    GrfxDlg& dlg = Open({Voltage(), Voltage()});
    GrfxElem* doomed = Element(0);
    std::atomic<bool> stop{false};
    std::thread delivery([&] {
        // Cycling: a float counter stops growing at 2^24, which a fast loop reaches.
        for (unsigned n = 0; !stop; ++n) device->SetValue(kMean, float(n % 1000 + 1));
    });
    // Up to the join the checks are EXPECT and not ASSERT: returning early would destroy a thread
    // that can still be joined, which ends the program.
    EXPECT_TRUE(ProcessUntil([&] { return doomed->GetSlotValue(0).GetValue() > 0; }));
    // Selects the element first, so that its removal also has to clear the selection.
    dlg.OnElemAction(doomed);
    dlg.RemoveElement(doomed);
    EXPECT_EQ(dlg.GetActionManager()->GetCurrentSel(), nullptr) << "no selection left behind";
    EXPECT_EQ(dlg.Elements().size(), 1u);
    // After the removal the second element has moved up to index 0.
    GrfxElem* kept = Element(0);
    const float seen = kept->GetSlotValue(0).GetValue();
    EXPECT_TRUE(ProcessUntil([&] { return kept->Meter()->GetValue(0).GetValue() != seen; }));
    // Set before the join, because the delivery loop ends only through this flag.
    stop = true;
    delivery.join();
    EXPECT_TRUE(dlg.IsChanged());
}

}  // namespace
}  // namespace grfx::testing
