/*
 * Tests the display dialog as a whole, together with the two calculations it is built around: the
 * grid for arranging indicators and the unit for a range. The dialog tests work on a layout file
 * in a temporary folder, open a dialog over it, send it commands and compare the pixels, the
 * recorded message boxes and the bytes of the file. Steps that need a modal dialog are queued with
 * WhenModal before the call that blocks. Answers to message boxes are queued before the command
 * that raises the box.
 */
#include "KORPROJECT/displays/DsplElemProxy.h"
#include "KORPROJECT/displays/grfx/Arrangement.h"
#include "KORPROJECT/displays/grfx/DisplayUnit.h"
#include "KORPROJECT/displays/grfx/GrfxDlg.h"
#include "KORPROJECT/displays/grfx/GrfxElem.h"
#include "KORPROJECT/displays/grfx/tests/DisplayTestSupport.h"
#include "KORPROJECT/indicators/TnAnaCtrl.h"
#include "KORPROJECT/indicators/TnTxtValCtrl.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/channel/VkChnGroup.h"
#include "VASKO32/quantity/VkQuantity.h"
#include "VASKO32/ui/status/StatusWnd.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <thread>

namespace grfx::testing {
namespace {

TEST(ArrangeTest, GridsAndCells)
{
    struct Case {
        int n, width, height;
        ArrangeGrid grid;
        std::vector<std::pair<int, CRect>> cells;
    };
    // Cells are left, top, right, bottom in thousandths of the display and are counted row by row:
    // with 4 columns, cell 6 is column 2 of row 1, so it starts at 500, 500. Thirds are cut to 333
    // and 666, but the last cell still ends at 1000, and neighbours share an edge, so no gap is
    // left.
    const std::vector<Case> cases{
        {7, 1000, 600, {4, 2}, {{0, {0, 0, 250, 500}}, {4, {0, 500, 250, 1000}}, {6, {500, 500, 750, 1000}}}},
        {5, 800, 600, {3, 2}, {{2, {666, 0, 1000, 500}}, {4, {333, 500, 666, 1000}}}},
        {1, 800, 500, {1, 1}, {{0, {0, 0, 1000, 1000}}}},
        {2, 800, 500, {2, 1}, {{1, {500, 0, 1000, 1000}}}},
        {3, 300, 900, {1, 3}, {{2, {0, 666, 1000, 1000}}}},
    };
    for (const Case& c : cases) {
        ArrangeGrid grid;
        ASSERT_TRUE(ChooseArrangeGrid(c.n, c.width, c.height, grid)) << c.n;
        EXPECT_EQ(grid.columns, c.grid.columns) << c.n;
        EXPECT_EQ(grid.rows, c.grid.rows) << c.n;
        for (const auto& [i, cell] : c.cells) EXPECT_EQ(ArrangedCell(grid, i), cell) << c.n << " " << i;
    }
    // No indicators, or a display without width or height, gives no grid, and the caller learns
    // this from the result.
    ArrangeGrid untouched;
    EXPECT_FALSE(ChooseArrangeGrid(0, 800, 600, untouched));
    EXPECT_FALSE(ChooseArrangeGrid(3, 800, 0, untouched));
    EXPECT_FALSE(ChooseArrangeGrid(3, 0, 600, untouched));
}

TEST(DisplayUnitTest, FirstUnitInWhichBothLimitsFit)
{
    struct Case {
        int32_t quantity;
        VkRange range;
        const char* from;
        VkRange expected;
        const char* unit;
    };
    // The limit is 9999 and counts as fitting, on both sides of zero. 20000 V is too large and
    // becomes 20 kV; 5e8 Wh is still 500000 in kWh and so goes on to 500 MWh.
    const Case cases[] = {
        {6011, VkRange(0, 230), "V", VkRange(0, 230), "V"},
        {6011, VkRange(0, 20000), "V", VkRange(0, 20), "kV"},
        {6011, VkRange(-9999, 9999), "V", VkRange(-9999, 9999), "V"},
        {6011, VkRange(0, 2e8), "V", VkRange(0, 2e5), "kV"},  // none fits: the last unit
        {6011, VkRange(0, 20), "kV", VkRange(0, 20), "kV"},
        {6018, VkRange(0, 5e6), "Wh", VkRange(0, 5000), "kWh"},
        {6018, VkRange(0, 5e8), "Wh", VkRange(0, 500), "MWh"},
    };
    for (const Case& c : cases) {
        VkQuantity quantity(c.quantity, 0);
        RbUnit* unit = nullptr;
        // The unit has to be one of the quantity's own objects, so it is looked up by its short
        // name.
        for (RbUnit* u = quantity.GetFirstUnit(); u; u = quantity.GetNextUnit())
            if (u->GetShortName() == c.from) unit = u;
        // Range and unit are both input and result of the call, so each case works on a copy of
        // its range.
        VkRange range = c.range;
        ASSERT_TRUE(ChooseDisplayUnit(range, unit, &quantity, 9999.0)) << c.from;
        // Converted limits are floating point results and are therefore compared with a tolerance.
        EXPECT_NEAR(range.Min(), c.expected.Min(), 1e-9) << c.range.Max();
        EXPECT_NEAR(range.Max(), c.expected.Max(), 1e-9) << c.range.Max();
        EXPECT_EQ(unit->GetShortName(), c.unit) << c.range.Max();
    }
    // Without a unit to start from the call returns false.
    VkQuantity voltage(6011, 0);
    RbUnit* none = nullptr;
    VkRange range(0, 1);
    EXPECT_FALSE(ChooseDisplayUnit(range, none, &voltage, 9999.0));
}

class DisplayDialogTest : public DisplayTest {
protected:
    // Sized so that the display has a client area of 800 × 500 pixels.
    std::unique_ptr<GrfxDlg> Dialog(VkDeviceList* list, bool transferRunning = false)
    {
        auto dialog = std::make_unique<GrfxDlg>(&devices, list, transferRunning, nullptr, layout);
        // The display area loses 14 pixels in each direction before its client area begins, and
        // the status bar takes its own height below: 814 gives 800, 514 gives 500.
        dialog->resize(814, 514 + dialog->GetStatusBar()->sizeHint().height());
        return dialog;
    }

    // Command 1300 with the chooser answered: the channel of that text.
    static void Add(GrfxDlg& dialog, const std::string& channel)
    {
        // Queued before the command, because OnCommand does not return until the chooser is
        // closed.
        WhenModal([channel](QWidget* chooser) {
            auto* list = In<QListWidget>(chooser, 8008);
            // The text must match completely and exactly once; otherwise the wrong channel could
            // be added unnoticed.
            const auto found = list->findItems(plat::Cp1252ToQString(channel), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            list->setCurrentItem(found.front());
            In<QPushButton>(chooser, IDOK)->click();
        });
        dialog.OnCommand(kCmdAddIndicator);
    }

    std::string Settings() { return plat::testing::TempDir::Read(tmp.File("KorIndi.Ini")); }
};

// Saving one voltage indicator writes exactly these lines.
TEST_F(DisplayDialogTest, AddSaveArrangeDeleteCloseAndReopen)
{
    // There is no layout file yet, so the dialog starts without indicators.
    auto dialog = Dialog(OneDevice());
    std::string savedFirst;
    WhenModal([&](QWidget* shown) {
        ASSERT_EQ(shown, dialog.get());
        EXPECT_EQ(plat::QStringToCp1252(dialog->windowTitle()), "Messdaten anzeigen Netz");
        EXPECT_TRUE(dialog->HasStatusReceiver());
        // The literal is split after \xFC because the "b" that follows is a hexadecimal digit and
        // would be read as part of the escape.
        EXPECT_EQ(dialog->GetStatusBar()->GetPaneText(2), "Daten\xFC" "bertragung l\xE4uft nicht!");
        CRect pane;
        dialog->GetStatusBar()->GetItemRect(1, &pane);
        // Measured with the status bar's own font, so the expected width of 30 characters holds
        // for whatever font the platform supplies.
        EXPECT_EQ(pane.Width(), QFontMetrics(dialog->GetStatusBar()->font()).horizontalAdvance(QString(30, '#')));
        ASSERT_EQ(dialog->GetActionManager()->ClientRect(), CRect(0, 0, 800, 500));

        Add(*dialog, "Spannung L1");
        ASSERT_EQ(dialog->Elements().size(), 1u);
        GrfxElem* first = dialog->Elements()[0].get();
        // The new indicator has the rectangle 0,0,160,320 in thousandths: 160 of 800 pixels are
        // 128, 320 of 500 are 160. Its origin is shifted by 4 pixels.
        EXPECT_EQ(first->geometry(), QRect(4, 4, 128, 160));
        EXPECT_TRUE(dialog->IsChanged());
        dialog->OnCommand(kCmdSaveLayout);
        EXPECT_FALSE(dialog->IsChanged());
        savedFirst = plat::testing::TempDir::Read(layout);
        EXPECT_EQ(Lines(savedFirst),
                  (std::vector<std::string>{"[Indicators]", "NbOfIndicators=1", "[DsplElemProxy0]", "Rect=0,0,160,320",
                                            "devID=1", "chnID=26214400", "ShowRangeMin=0.", "ShowRangeMax=230.",
                                            "Unit=V", "DisplayType=1"}));
        // Lines gives the same result with or without a final line end, so the end of the file is
        // checked separately.
        EXPECT_EQ(savedFirst.substr(savedFirst.size() - 2), "\r\n");

        // The trailing blank belongs to the channel's text; Add finds nothing without it.
        Add(*dialog, "Harmonische U ");
        ASSERT_EQ(dialog->Elements().size(), 2u);
        // The properties command acts on the current selection, so the first indicator is selected
        // explicitly.
        dialog->GetActionManager()->SetCurrentSel(first);
        WhenModal([](QWidget* properties) {
            In<QLineEdit>(properties, 1015)->setText("250");
            In<QPushButton>(properties, IDOK)->click();
        });
        dialog->OnCommand(kCmdProperties);
        EXPECT_EQ(first->GetProxy()->GetShowRange(), VkRange(0, 250));
        dialog->OnCommand(kCmdArrange);
        // Two indicators on a wide display stand side by side, so the first gets half of the 800
        // pixels and the full height of 500.
        EXPECT_EQ(first->geometry(), QRect(4, 4, 400, 500));
        dialog->OnCommand(kCmdStatusWindow);
        EXPECT_TRUE(StatusWnd::Instance()->HasWindow());
        dialog->GetActionManager()->SetCurrentSel(dialog->Elements()[1].get());
        dialog->OnCommand(kCmdDeleteIndicator);
        ASSERT_EQ(dialog->Elements().size(), 1u);
        // The deleted indicator was the selected one; a selection that stayed would point to a
        // destroyed object.
        EXPECT_EQ(dialog->GetActionManager()->GetCurrentSel(), nullptr);
        // Closing a changed layout asks at once, so the answer must be waiting before the command
        // is sent.
        boxes.QueueAnswer(IDYES);
        dialog->OnCommand(kCmdClose);
    });
    EXPECT_EQ(dialog->exec(), QDialog::Rejected);
    // One box in all: none of the earlier commands asked anything.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Sie haben das Layout ge\xE4ndert. M\xF6" "chten Sie es speichern?");
    EXPECT_EQ(boxes.Boxes()[0].type & MB_TYPEMASK, MB_YESNO);
    EXPECT_TRUE(dialog->Elements().empty());
    const std::string afterClose = plat::testing::TempDir::Read(layout);
    // The file now holds the arranged rectangle and the new upper limit, which were changed after
    // the first save, so answering Yes has written it again.
    EXPECT_NE(afterClose.find("Rect=0,0,500,1000\r\n"), std::string::npos);
    EXPECT_NE(afterClose.find("ShowRangeMax=250.\r\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::path(dialog->GetLayoutPath()).is_absolute());
    EXPECT_EQ(Lines(Settings()), (std::vector<std::string>{"[Layout]", "RecentlyUsedLayout=" + layout}));
    dialog.reset();

    // Reopened: saving writes the same bytes; a change answered No leaves them.
    auto again = Dialog(OneDevice());
    WhenModal([&](QWidget*) {
        ASSERT_EQ(again->Elements().size(), 1u);
        EXPECT_EQ(again->Elements()[0]->geometry(), QRect(4, 4, 400, 500));
        again->OnCommand(kCmdSaveLayout);
        EXPECT_EQ(plat::testing::TempDir::Read(layout), afterClose);
        // Moving an indicator is enough to make the layout count as changed, so that closing asks
        // again.
        again->Elements()[0]->move(100, 100);
        boxes.QueueAnswer(IDNO);
        again->reject();
    });
    again->exec();
    // The recorder keeps the box of the first dialog too, hence two.
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(plat::testing::TempDir::Read(layout), afterClose);
    delete StatusWnd::Instance();  // its window went with the dialog; nothing is left at exit
}

// Opening lays the indicators out, which is no change of the layout.
TEST_F(DisplayDialogTest, ClosingWithoutChangesAsksNothing)
{
    const std::string text = LayoutText("1", {{"100,100,400,900", "1", "26214400", "0.", "230.", "V", "1"}});
    tmp.Write("DEV1.lay", text);
    auto dialog = Dialog(OneDevice(), true);
    WhenModal([&](QWidget*) {
        EXPECT_EQ(dialog->GetStatusBar()->GetPaneText(2), "Daten\xFC" "bertragung l\xE4uft");
        EXPECT_FALSE(dialog->IsChanged());
        dialog->reject();
    });
    dialog->exec();
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(plat::testing::TempDir::Read(layout), text);
}

TEST_F(DisplayDialogTest, ArrangingNothingIsNoChange)
{
    auto dialog = Dialog(OneDevice());
    // No further dialog opens here, so showing the dialog is enough and the commands can be sent
    // directly.
    dialog->show();
    dialog->OnCommand(kCmdArrange);
    EXPECT_FALSE(dialog->IsChanged());
    dialog->reject();
    EXPECT_TRUE(boxes.Boxes().empty());
    // Neither arranging nor closing may create a layout file when there is nothing to store.
    EXPECT_FALSE(std::filesystem::exists(layout));
}

TEST_F(DisplayDialogTest, AMasterOverTwoDevicesKeepsItsTitleAndHasNoReceiver)
{
    // The device is added before AllDevices is called, because the list is filled from the devices
    // present at that moment.
    devices.Add("Feld")->AddGroup(VoltageL1());
    auto dialog = Dialog(AllDevices());
    dialog->show();
    EXPECT_EQ(plat::QStringToCp1252(dialog->windowTitle()), "Messdaten anzeigen");
    EXPECT_FALSE(dialog->HasStatusReceiver());
    dialog->reject();
}

// Over the main window's client area, but never smaller than the dialog.
TEST_F(DisplayDialogTest, TheDialogCoversItsParent)
{
    struct Case {
        QRect parent;
        QRect expected;
    };
    // The first parent is larger than the dialog's 400 × 300 and is covered exactly. The second is
    // smaller, so the dialog keeps its size and takes over only the position.
    const Case cases[] = {{QRect(30, 40, 1000, 700), QRect(30, 40, 1000, 700)},
                          {QRect(30, 40, 300, 200), QRect(30, 40, 400, 300)}};
    for (const Case& c : cases) {
        // Declared before the dialog, so that the dialog is destroyed first; a parent widget
        // deletes the children it still has, which must not happen to one on the stack.
        QWidget mainWindow;
        mainWindow.setGeometry(c.parent);
        GrfxDlg dialog(&devices, OneDevice(), false, &mainWindow, layout);
        dialog.resize(400, 300);
        dialog.show();
        EXPECT_EQ(dialog.geometry(), c.expected);
        const int bar = dialog.GetStatusBar()->height();
        EXPECT_EQ(In<QWidget>(&dialog, GrfxDlg::kIdDisplayArea)->geometry(),
                  QRect(0, 0, c.expected.width(), c.expected.height() - bar));
        EXPECT_EQ(dialog.GetStatusBar()->geometry(), QRect(0, c.expected.height() - bar, c.expected.width(), bar));
        dialog.reject();
    }
}

// Enlarged by half, the display area fills the dialog still, and an
// indicator keeps its place in thousandths of the display: it grows by half.
TEST_F(DisplayDialogTest, TheDisplayFollowsTheDialogsSize)
{
    tmp.Write("DEV1.lay", LayoutText("1", {{"100,200,500,1000", "1", "26214400", "0.", "230.", "V", "1"}}));
    auto dialog = Dialog(OneDevice());
    dialog->show();
    const auto* area = In<QWidget>(dialog.get(), GrfxDlg::kIdDisplayArea);
    const GrfxElem* elem = dialog->Elements().at(0).get();
    const int bar = dialog->GetStatusBar()->height();
    ASSERT_EQ(dialog->GetActionManager()->ClientRect(), CRect(0, 0, 800, 500));
    // From 100,200,500,1000 in thousandths of 800 × 500: left 80 + 4, top 100 + 4, width 320,
    // height 400.
    EXPECT_EQ(elem->geometry(), QRect(84, 104, 320, 400));

    dialog->resize(1214, 764 + bar);
    EXPECT_EQ(area->geometry(), QRect(0, 0, 1214, 764));
    EXPECT_EQ(dialog->GetStatusBar()->geometry(), QRect(0, 764, 1214, bar));
    EXPECT_EQ(dialog->GetActionManager()->ClientRect(), CRect(0, 0, 1200, 750));
    // The same thousandths of 1200 × 750 give left 120 + 4, top 150 + 4, width 480 and height 600;
    // the shift of 4 pixels does not grow.
    EXPECT_EQ(elem->geometry(), QRect(124, 154, 480, 600));
    dialog->reject();
}

TEST_F(DisplayDialogTest, LiveValuesMoveTheNeedleAndChangeTheDigitalValue)
{
    tmp.Write("DEV1.lay", LayoutText("1", {{"0,0,500,1000", "1", "26214400", "0.", "230.", "V", "1"}}));
    auto dialog = Dialog(OneDevice());
    WhenModal([&](QWidget*) {
        GrfxElem* elem = dialog->Elements().at(0).get();
        // Both controls are captured before any value arrives, to show later that the values are
        // drawn and not merely stored.
        const QImage meterBefore = elem->Meter()->grab().toImage();
        const QImage digitalBefore = elem->Digital()->grab().toImage();
        std::thread delivery([this] {
            for (int i = 0; i <= 200; ++i) device->SetValue(ChannelId(400, 0), static_cast<float>(i));
        });
        // The GUI thread blocks here without handling events, so SetValue must not wait for it, or
        // the join would never return.
        delivery.join();
        // Whole numbers up to 200 are exact in a float, so waiting for equality with the last
        // value works.
        EXPECT_TRUE(ProcessUntil([&] { return elem->Meter()->GetValue(0).GetValue() == 200.0f; }));
        EXPECT_EQ(elem->Digital()->GetValue(0).GetValue(), 200.0f);
        EXPECT_NE(elem->Meter()->grab().toImage(), meterBefore);
        EXPECT_NE(elem->Digital()->grab().toImage(), digitalBefore);
        dialog->reject();
    });
    dialog->exec();
}

}  // namespace
}  // namespace grfx::testing
