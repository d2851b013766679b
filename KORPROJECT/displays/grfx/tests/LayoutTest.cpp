/*
 * Checks how a layout text becomes indicators and how a save turns them back into text. Each test
 * writes DEV1.lay through Load, opens a GrfxDlg on it and compares the elements, their proxies and
 * the message boxes raised; the saving tests send kCmdSaveLayout and then read the file or open a
 * second dialog on it. Rectangles in the file are thousandths of the display, so tests that
 * compare pixels must first bring the dialog to a known size with Show.
 */
#include "KORPROJECT/displays/DsplElemProxy.h"
#include "KORPROJECT/displays/grfx/GrfxDlg.h"
#include "KORPROJECT/displays/grfx/GrfxElem.h"
#include "KORPROJECT/displays/grfx/tests/DisplayTestSupport.h"
#include "VASKO32/quantity/RbUnit.h"

namespace grfx::testing {
namespace {

// This is ChannelId(400, 0), 400 * 65536, the first channel of the VoltageL1 plan.
const std::string kVoltageId = "26214400";

LayoutEntry VoltageAt(const std::string& rect)
{
    return {rect, "1", kVoltageId, "0.", "230.", "V", "1"};
}

// Works on a copy, so the entry passed in stays as it was. The member pointer picks the field, and
// calls can be nested to change two fields.
LayoutEntry With(LayoutEntry entry, std::string LayoutEntry::*field, const std::string& value)
{
    entry.*field = value;
    return entry;
}

class LayoutTest : public DisplayTest {
protected:
    std::unique_ptr<GrfxDlg> Load(const std::string& text)
    {
        tmp.Write("DEV1.lay", text);
        return std::make_unique<GrfxDlg>(&devices, OneDevice(), false, nullptr, layout);
    }
    // Shown so that its display has a client area of 800 × 500 pixels.
    std::unique_ptr<GrfxDlg> Show(std::unique_ptr<GrfxDlg> dialog)
    {
        // The display loses 14 pixels each way to its surroundings and the status bar's height
        // below. That height is asked for, since it depends on style and font.
        dialog->resize(814, 514 + dialog->GetStatusBar()->sizeHint().height());
        dialog->show();
        EXPECT_EQ(dialog->GetActionManager()->ClientRect(), CRect(0, 0, 800, 500));
        return dialog;
    }
};

TEST_F(LayoutTest, LoadingStopsAtTheFirstIndicatorThatCannotBeShown)
{
    const LayoutEntry good = VoltageAt("0,0,160,320");
    struct Case {
        const char* name;
        std::string text;
        size_t loaded;
        size_t boxes;
    };
    // Each bad entry sits where stopping and skipping give different counts: with display type 0
    // in the middle of three, one indicator loads, not two. The section count caps the load as
    // well. Of all these cases just the missing channel raises a box, and two missing channels
    // still raise one.
    const std::vector<Case> cases{
        {"all good", LayoutText("3", {good, good, good}), 3, 0},
        {"count short of the sections", LayoutText("2", {good, good, good}), 2, 0},
        {"display type 0", LayoutText("3", {good, With(good, &LayoutEntry::displayType, "0"), good}), 1, 0},
        {"rect of three", LayoutText("2", {good, With(good, &LayoutEntry::rect, "0,0,160")}), 1, 0},
        {"rect with -1", LayoutText("2", {With(good, &LayoutEntry::rect, "-1,0,160,320"), good}), 0, 0},
        {"equal limits", LayoutText("2", {good, With(good, &LayoutEntry::max, "0")}), 1, 0},
        {"no unit", LayoutText("2", {good, With(good, &LayoutEntry::unit, "")}), 1, 0},
        {"unknown device", LayoutText("2", {good, With(good, &LayoutEntry::devId, "7")}), 1, 0},
        {"channel gone, once",
         LayoutText("3", {good, With(good, &LayoutEntry::chnId, "12345"), With(good, &LayoutEntry::chnId, "777")}), 1,
         1},
        {"no count", "[Indicators]\r\n", 0, 0},
        {"count not a number", LayoutText("x", {good}), 0, 0},
    };
    for (const Case& c : cases) {
        // The boxes pile up over the whole loop, so each case is judged by the difference. The
        // total of one is checked after it.
        const size_t before = boxes.Boxes().size();
        auto dialog = Load(c.text);
        EXPECT_EQ(dialog->Elements().size(), c.loaded) << c.name;
        EXPECT_EQ(boxes.Boxes().size() - before, c.boxes) << c.name;
        EXPECT_FALSE(dialog->IsChanged()) << c.name;
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Das Layout ist nicht vollst\xE4ndig, da einige Anzeiger nicht verf\xFCgbar sind. Wahrscheinlich wurde "
              "die Parametrierung ge\xE4ndert.");
    // The type also carries button flags; the mask leaves the icon bits to compare.
    EXPECT_EQ(boxes.Boxes()[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
}

TEST_F(LayoutTest, AMissingFileGivesAnEmptyDisplayWithoutMessage)
{
    // No file of this name is written, so the dialog starts without any sections. Unlike a missing
    // channel, that is not reported.
    GrfxDlg dialog(&devices, OneDevice(), false, nullptr, tmp.File("none.lay"));
    EXPECT_TRUE(dialog.Elements().empty());
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The channel decides the display type; the unit must match exactly.
TEST_F(LayoutTest, TheChannelGivesDisplayTypeAndTheUnitMatchesByExactName)
{
    struct Case {
        std::string unit;
        std::string displayType;
        std::string expectedUnit;
    };
    // "KV" and "v" match no unit name and fall back to "V", while "kV" is found. Types 2 and 9
    // from the file both end as kind 1, the kind of this voltage channel; a type of 0 would have
    // stopped the load.
    const Case cases[] = {{"V", "1", "V"}, {"kV", "1", "kV"}, {"KV", "1", "V"}, {"v", "2", "V"}, {"kV", "9", "kV"}};
    for (const Case& c : cases) {
        LayoutEntry entry = VoltageAt("0,0,160,320");
        entry.unit = c.unit;
        entry.displayType = c.displayType;
        auto dialog = Load(LayoutText("1", {entry}));
        ASSERT_EQ(dialog->Elements().size(), 1u) << c.unit;
        const DsplElemProxy* proxy = dialog->Elements()[0]->GetProxy();
        EXPECT_EQ(proxy->GetDisplayKind(), 1) << c.displayType;
        ASSERT_NE(proxy->GetUnit(), nullptr);
        EXPECT_EQ(proxy->GetUnit()->GetShortName(), c.expectedUnit) << c.unit;
    }
}

TEST_F(LayoutTest, ARoundTripKeepsEveryIndicatorWithinAPixel)
{
    LayoutEntry harmonicsEntry{"500,0,1000,500", "1", std::to_string(ChannelId(500, 1)), "0.", "10.", "%", "3"};
    auto first = Show(Load(LayoutText("3", {VoltageAt("0,0,160,320"), VoltageAt("333,500,666,1000"), harmonicsEntry})));
    // One resized against the right and bottom edge, one moved a pixel past the left edge.
    GrfxElem* resized = first->Elements()[1].get();
    // The client area spans 4 to 804 and 4 to 504 in the manager's coordinates. This size ends the
    // element at 808 and 508, four pixels beyond it on both sides.
    resized->setGeometry(QRect(resized->pos(), QSize(808 - resized->x(), 508 - resized->y())));
    GrfxElem* moved = first->Elements()[0].get();
    // Subtracting x + 1 puts the left edge at -1 whatever x was: from 4, it is 4 - 5.
    moved->move(moved->pos() - QPoint(moved->x() + 1, 0));
    std::vector<QRect> before;
    // Geometries are copied because the first dialog is destroyed before the second one loads the
    // saved file.
    for (const auto& elem : first->Elements()) before.push_back(elem->geometry());
    first->OnCommand(kCmdSaveLayout);
    first.reset();

    auto second = Show(std::make_unique<GrfxDlg>(&devices, OneDevice(), false, nullptr, layout));
    ASSERT_EQ(second->Elements().size(), 3u);
    for (size_t i = 0; i < before.size(); ++i) {
        const QRect now = second->Elements()[i]->geometry();
        // What comes back is the part inside the client area. The moved element started at -1 and
        // is expected from 4 on, with its right edge unchanged.
        const QRect was = before[i].intersected(QRect(4, 4, 800, 500));
        // Saving rounds to thousandths: one unit is 0.8 pixel across 800 and 0.5 pixel down 500,
        // hence the tolerance of one pixel.
        EXPECT_LE(std::abs(now.left() - was.left()), 1) << i;
        EXPECT_LE(std::abs(now.top() - was.top()), 1) << i;
        EXPECT_LE(std::abs(now.right() - was.right()), 1) << i;
        EXPECT_LE(std::abs(now.bottom() - was.bottom()), 1) << i;
    }
    EXPECT_EQ(second->Elements()[2]->GetProxy()->GetDisplayKind(), 3);
}

// What a layout leaves unusable is what a new indicator of the channel gets;
// a save then writes the sane values.
TEST_F(LayoutTest, UnusableRectanglesAndRangesLoadAsUsableIndicators)
{
    // Text that is no number and a rectangle without width both give the default 160 by 320. Edges
    // outside 0 to 1000 are clipped, so -20 becomes 0 and 1500 becomes 1000, whereas a left edge
    // of -1 stops the load in the first test. A limit that is not finite brings back the channel's
    // range in the chosen unit: 230 V is 0.23 in kV. A minimum above the maximum, 500 to 230, is
    // kept as it is.
    const struct {
        LayoutEntry entry;
        CRect rect;
        VkRange range;
    } cases[] = {
        {VoltageAt("a,b,c,d"), CRect(0, 0, 160, 320), VkRange(0, 230)},
        {VoltageAt("300,300,300,900"), CRect(0, 0, 160, 320), VkRange(0, 230)},
        {VoltageAt("900,-20,1500,400"), CRect(900, 0, 1000, 400), VkRange(0, 230)},
        {With(VoltageAt("0,0,160,320"), &LayoutEntry::min, "nan"), CRect(0, 0, 160, 320), VkRange(0, 230)},
        {With(With(VoltageAt("0,0,160,320"), &LayoutEntry::min, "-inf"), &LayoutEntry::unit, "kV"),
         CRect(0, 0, 160, 320), VkRange(0, 0.23)},
        {With(VoltageAt("0,0,160,320"), &LayoutEntry::min, "500"), CRect(0, 0, 160, 320), VkRange(500, 230)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.rect + " " + c.entry.min + " " + c.entry.unit);
        auto dialog = Load(LayoutText("1", {c.entry}));
        ASSERT_EQ(dialog->Elements().size(), 1u);
        const DsplElemProxy* proxy = dialog->Elements()[0]->GetProxy();
        CRect rect;
        proxy->GetRect(rect);
        EXPECT_EQ(rect, c.rect);
        EXPECT_DOUBLE_EQ(proxy->GetShowRange().Min(), c.range.Min());
        EXPECT_DOUBLE_EQ(proxy->GetShowRange().Max(), c.range.Max());

        dialog->OnCommand(kCmdSaveLayout);
        const std::string saved = plat::testing::TempDir::Read(layout);
        EXPECT_EQ(saved.find("nan"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("inf"), std::string::npos) << saved;
        // No expected edge or limit is negative, so a minus anywhere in the file could come from a
        // leftover -20 or -inf.
        EXPECT_EQ(saved.find("-"), std::string::npos) << saved;
    }
}

TEST_F(LayoutTest, SectionsOfALongerLayoutStayAndAreIgnored)
{
    const LayoutEntry entry = VoltageAt("0,0,160,320");
    auto dialog = Load(LayoutText("5", {entry, entry, entry, entry, entry}));
    ASSERT_EQ(dialog->Elements().size(), 5u);
    while (dialog->Elements().size() > 2) dialog->RemoveElement(dialog->Elements().back().get());
    // Saving two indicators over a file of five rewrites the count but leaves the later sections
    // in place. The reload must therefore go by NbOfIndicators and not by the sections it finds.
    dialog->OnCommand(kCmdSaveLayout);
    dialog.reset();
    const std::string text = plat::testing::TempDir::Read(layout);
    EXPECT_NE(text.find("NbOfIndicators=2\r\n"), std::string::npos);
    EXPECT_NE(text.find("[DsplElemProxy4]"), std::string::npos);
    GrfxDlg again(&devices, OneDevice(), false, nullptr, layout);
    EXPECT_EQ(again.Elements().size(), 2u);
}

}  // namespace
}  // namespace grfx::testing
