/*
 * Drives a configuration frame as a user would, by selecting tree items, typing into pages and
 * pressing buttons found by id, and then checks the frame, the node data and the main window.
 * Opening a frame is seen as command 3001 and its end as 3002, with the main window disabled in
 * between. A frame that ends is deleted later, so tests that close one run the deferred deletions
 * before they check that their QPointer is null.
 */
#include "VASKO32/ui/tests/CfgFrameFixture.h"

#include "PLATFORM/ui/help/Help.h"
#include "VASKO32/entry/Resources.h"
#include "VASKO32/ui/bitmap/VkDIBitmap.h"
#include "VASKO32/ui/config/VkCfgFrameDlg.h"

#include <QCoreApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

using namespace frametest;

namespace {

QImage IconImage(const QTreeWidgetItem* item)
{
    // Both image helpers convert to one pixel format, so that comparing their results compares the
    // pictures and not how they are stored.
    return item->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Picture `index` of the frame's tree images, red made transparent.
QImage TreeImage(int index)
{
    VkDIBitmap strip;
    // An EXPECT, because the fatal ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_EQ(strip.LoadPaletteBitmap(3001), 1);
    // The strip holds 16-pixel pictures side by side, so index 2 copies the columns 32 to 47. In
    // the loop below only opaque red equals qRgb(255, 0, 0), and writing 0 makes that pixel fully
    // transparent.
    QImage image = strip.GetImage().copy(index * 16, 0, 16, 16).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (image.pixel(x, y) == qRgb(255, 0, 0)) image.setPixel(x, y, 0);
    return image;
}

void Click(XCfgFrameDlg* frame, int id)
{
    frame->findChild<QPushButton*>(QString::number(id))->click();
}

QLineEdit* ShownEdit(XCfgFrameDlg* frame)
{
    // Needs a shown page, so a node must have been selected first.
    return frame->GetShownPage()->findChild<QLineEdit*>(QString::number(kEditId));
}

}  // namespace

TEST_F(CfgFrameTest, OpeningShowsTheSortedTreeAndDisablesTheMainWindow)
{
    XCfgFrameDlg* frame = OpenDeviceFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(commands, (std::vector<int>{3001}));
    EXPECT_FALSE(mainWindow.isEnabled());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_EQ(frame->windowTitle(), "geraet.cfg");

    auto* tree = frame->findChild<QTreeWidget*>("101");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QString::fromUtf8("Gerät"));
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(IconImage(root), TreeImage(1));  // the open folder
    ASSERT_EQ(root->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // The tree's order is by name, although the device added beta before Alpha.
        EXPECT_EQ(root->child(i)->text(0), (QStringList{"Alpha", "beta", "gamma"}[i]));
        EXPECT_EQ(IconImage(root->child(i)), TreeImage(2));  // the leaf
    }
    // Opening selects nothing, and so no page is shown until an item is chosen.
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    EXPECT_EQ(frame->GetShownPage(), nullptr);

    root->setExpanded(false);
    EXPECT_EQ(IconImage(root), TreeImage(0));  // the closed folder
    root->setExpanded(true);
    EXPECT_EQ(IconImage(root), TreeImage(1));
    for (const char* id : {"103", "1", "2", "200", "119"}) EXPECT_NE(frame->findChild<QWidget*>(id), nullptr) << id;
}

TEST_F(CfgFrameTest, RootOutsideTheDynamicListGivesAnEmptyTree)
{
    device->Configure("geraet.cfg", 0);  // registers the tree without a frame
    // This frame is opened through the manager with a leaf's data as its root, not by the device
    // itself, and is therefore neither filled with items nor of the device's frame type.
    manager.Configure(device->small->Data(), nullptr, nullptr);
    auto* frame = dynamic_cast<XCfgFrameDlg*>(manager.GetHDlg());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->findChild<QTreeWidget*>("101")->topLevelItemCount(), 0);
    EXPECT_EQ(dynamic_cast<VkCfgFrameDlg*>(frame), nullptr);  // the general frame
}

// A page smaller than the area stands in its middle; a larger one grows the
// frame as far as the screen allows, and scroll bars reach the rest.
TEST_F(CfgFrameTest, SelectedPageStandsInThePageArea)
{
    XCfgFrameDlg* frame = OpenDeviceFrame();
    auto* area = frame->findChild<QScrollArea*>("103");
    ASSERT_NE(area, nullptr);
    const QSize screen = frame->screen()->availableGeometry().size();
    for (const QSize pageSize : {QSize(100, 50), QSize(1000, 1000)}) {
        Select(frame, pageSize.width() == 100 ? "beta" : "Alpha");
        // Lets pending layout and resize events run, since the sizes and positions below are only
        // final afterwards.
        QCoreApplication::processEvents();
        XCfgDlg* page = frame->GetShownPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->window(), frame);
        EXPECT_TRUE(page->isVisible());
        EXPECT_EQ(page->size(), pageSize);
        EXPECT_EQ(ShownEdit(frame)->text(), "10");
        // Id 1 is the OK button. Inside a frame the page must not bring its own, as the frame's
        // button serves all pages.
        EXPECT_EQ(page->findChild<QWidget*>("1"), nullptr);
        const QSize viewport = area->viewport()->size();
        const QPoint place = page->mapTo(area->viewport(), QPoint());
        if (pageSize.width() < viewport.width()) {
            // Centred means half the free space on each side: a viewport 401 wide and a page 100
            // wide give 301 / 2 = 150. The tolerance of 1 allows for rounding.
            EXPECT_NEAR(place.x(), (viewport.width() - pageSize.width()) / 2, 1);
            EXPECT_NEAR(place.y(), (viewport.height() - pageSize.height()) / 2, 1);
        } else {
            EXPECT_EQ(frame->frameGeometry().size(), screen);
            // A scroll bar's maximum is how far the content can move, so viewport plus maximum is
            // the extent that can be reached: 700 visible and a maximum of 300 cover a page of
            // 1000.
            const QSize reach(area->horizontalScrollBar()->maximum(), area->verticalScrollBar()->maximum());
            EXPECT_GE(viewport.width() + reach.width(), pageSize.width());
            EXPECT_GE(viewport.height() + reach.height(), pageSize.height());
        }
    }
    Select(frame, "beta");
    // Used nodes stand in the order of their first selection, and returning to beta adds no second
    // entry.
    EXPECT_EQ(frame->GetUsedNodes(), (std::vector<XCfgData*>{device->small->Data(), device->large->Data()}));
    EXPECT_EQ(device->small->Data()->calls, (std::vector<std::string>{"update 0"}));  // one page, made once
}

TEST_F(CfgFrameTest, OkUpdatesEveryUsedNodeAndTheFrameGoes)
{
    // The guarded pointer turns null when the frame is destroyed, which makes the self-deletion
    // visible.
    QPointer<XCfgFrameDlg> frame = OpenDeviceFrame();
    Select(frame, "beta");
    ShownEdit(frame)->setText("42");
    Select(frame, "gamma");
    // This page is still the shown one when OK is pressed, so OK has to save it as well as beta,
    // which was left before.
    ShownEdit(frame)->setText("43");
    Click(frame, 1);
    RunDeferredDeletes();

    EXPECT_EQ(commands, (std::vector<int>{3001, 3002}));
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(manager.GetHDlg(), nullptr);
    EXPECT_TRUE(manager.GetFrames().empty());
    for (Leaf* leaf : {device->small, device->third}) {
        EXPECT_EQ(leaf->Data()->calls, (std::vector<std::string>{"update 0", "update 1"}));
        EXPECT_EQ(leaf->Data()->GetDialog(), nullptr);
    }
    EXPECT_EQ(device->small->Data()->Value(), 42);
    EXPECT_EQ(device->third->Data()->Value(), 43);
    // Alpha was never selected, so it is not a used node and OK passes it by.
    EXPECT_TRUE(device->large->Data()->calls.empty());
}

TEST_F(CfgFrameTest, CancelRestoresTheStorages)
{
    QPointer<XCfgFrameDlg> frame = OpenDeviceFrame();
    Select(frame, "beta");
    ShownEdit(frame)->setText("42");
    // Leaving beta runs its exchange, which writes 42 into the storage; 43 is so far only typed
    // text. Cancel has to bring both nodes back to the initial 10.
    Select(frame, "gamma");
    ShownEdit(frame)->setText("43");
    frame->reject();  // Escape
    RunDeferredDeletes();

    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(commands, (std::vector<int>{3001, 3002}));
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_EQ(device->small->Data()->Value(), 10);
    EXPECT_EQ(device->third->Data()->Value(), 10);
    // Cancel replaces the saving call: "canceled" follows "update 0", and there is no "update 1".
    EXPECT_EQ(device->small->Data()->calls, (std::vector<std::string>{"update 0", "canceled"}));
}

TEST_F(CfgFrameTest, InvalidInputKeepsThePageUntilCancel)
{
    QPointer<XCfgFrameDlg> frame = OpenDeviceFrame();
    Select(frame, "beta");
    XCfgDlg* page = frame->GetShownPage();
    ShownEdit(frame)->setText("x");

    Select(frame, "gamma");  // refused
    EXPECT_EQ(frame->GetShownPage(), page);
    EXPECT_TRUE(page->isVisible());
    auto* tree = frame->findChild<QTreeWidget*>("101");
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{Item(frame, "beta")});
    // The page being left is checked first, so gamma's page is not even made when beta refuses.
    EXPECT_EQ(device->third->Data()->GetDialog(), nullptr);
    ASSERT_EQ(boxes.Boxes().size(), 1u);  // shown once: the reselection is quiet
    EXPECT_EQ(boxes.Boxes()[0].text, "Bitte eine Zahl eingeben.");

    Click(frame, 1);  // OK keeps the frame
    RunDeferredDeletes();
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(frame->isVisible());
    // Without 3002 the main window has not been told that the frame ended.
    EXPECT_EQ(commands, (std::vector<int>{3001}));

    Click(frame, 2);  // cancel closes it, whatever the input
    RunDeferredDeletes();
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_EQ(device->small->Data()->Value(), 10);
}

TEST_F(CfgFrameTest, DeviceFrameOkChecksTheRanges)
{
    QPointer<XCfgFrameDlg> frame = OpenDeviceFrame();
    Select(frame, "beta");
    // 500 is a number and passes the exchange, so only the range check that follows can stop OK.
    ShownEdit(frame)->setText("500");
    Click(frame, 1);
    RunDeferredDeletes();

    ASSERT_FALSE(frame.isNull());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The text combines the three parts given by CheckParams: the label "Wert", the node's name
    // and the range. Umlauts are single Latin-1 bytes.
    EXPECT_EQ(boxes.Boxes()[0].text, "Der zul\xE4ssige Bereich f\xFCr\nWert in\nbeta ist 0 .. 100.");
    XCfgDlg* page = frame->GetShownPage();
    ASSERT_NE(page, nullptr);
    // After the refusal the page must be running and visible, with the rejected text still in
    // place for correction.
    EXPECT_TRUE(page->IsStarted());
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(ShownEdit(frame)->text(), "500");

    ShownEdit(frame)->setText("x");  // a failing exchange: nothing closes, no range check
    Click(frame, 1);
    RunDeferredDeletes();
    ASSERT_FALSE(frame.isNull());
    // The second box comes from the page's own exchange; a range message for the stored value
    // would have made it three.
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, "Bitte eine Zahl eingeben.");
    EXPECT_EQ(commands, (std::vector<int>{3001}));

    ShownEdit(frame)->setText("99");
    Click(frame, 1);
    RunDeferredDeletes();
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(device->small->Data()->Value(), 99);
}

// With no page shown, the id is the manager's 77; once beta's page is shown, it is 4000, the
// number NumberPage hands to its base. When the frame's file name is empty, the application's help
// file takes its place and the id stays.
TEST_F(CfgFrameTest, HelpShowsTheFramesFileAtTheCurrentId)
{
    std::vector<std::pair<std::string, uint32_t>> requests;
    plat::SetHelpHandler([&](const std::string& file, uint32_t id) { requests.emplace_back(file, id); });
    XCfgFrameDlg* frame = OpenDeviceFrame();
    Click(frame, 200);
    Select(frame, "beta");
    Click(frame, 200);
    frame->SetHelpFile("");
    plat::SetAppHelpFile("app.hlp");
    Click(frame, 200);
    // Both settings are global. The handler also refers to the local request list, so it must be
    // removed before this test returns.
    plat::SetAppHelpFile("");
    plat::SetHelpHandler({});
    EXPECT_EQ(requests, (std::vector<std::pair<std::string, uint32_t>>{
                            {"geraet.hlp", 77}, {"geraet.hlp", 4000}, {"app.hlp", 4000}}));
}

TEST_F(CfgFrameTest, PageKeysAndEnablingReachOnlyTheFrame)
{
    QPointer<XCfgFrameDlg> frame = OpenDeviceFrame();
    Select(frame, "beta");
    auto* page = dynamic_cast<VkCfgDlg*>(frame->GetShownPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetOwner(), device->small->Data());

    page->accept();  // Enter and Escape on a page inside the frame do nothing
    page->reject();
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(frame->isVisible());

    // The result tells whether the window was disabled before the call: 0 here because it was
    // enabled, then 1 for the call that enables it again. The page passes the change on to the
    // whole frame.
    EXPECT_EQ(page->EnableWindow(0), 0);
    EXPECT_FALSE(frame->isEnabled());
    EXPECT_EQ(page->EnableWindow(1), 1);
    EXPECT_TRUE(frame->isEnabled());
}

TEST_F(CfgFrameTest, ChildrenInfosShowTheNodes)
{
    device->Configure("geraet.cfg", 0);
    const auto& children = device->Data()->GetChildren();
    auto infos = XCfgFrameDlg::MakeChildrenInfos(children);
    ASSERT_EQ(infos.size(), 3u);
    // Infos keep the order of the nodes given, so index 1 is Alpha, the second leaf added; sorting
    // is left to the tree.
    EXPECT_EQ(infos[1]->GetText(), "Alpha");
    EXPECT_EQ(infos[1]->HasChildren(), 0);
    // A separately made info for the same node counts as equal, so equality does not depend on the
    // info object.
    EXPECT_TRUE(infos[1]->IsEqual(XCfgFrameDlg::MakeChildrenInfos({children[1]})[0].get()));
    EXPECT_FALSE(infos[1]->IsEqual(infos[0].get()));
    EXPECT_EQ(XCfgFrameDlg::MakeChildrenInfos({device->Data()})[0]->HasChildren(), 1);
}

TEST_F(CfgFrameTest, ModalPageClosesWithItsOwnOkAndCancel)
{
    device->Configure("geraet.cfg", 0);
    NumberMgr* data = device->small->Data();
    NumberPage page(data, 1);
    EXPECT_EQ(page.parentWidget(), &mainWindow);
    // DoModal blocks until the page closes, so the input is queued first and runs inside its event
    // loop. The refused accept leaves that loop running; the second one, with 55, ends it.
    QTimer::singleShot(0, &page, [&] {
        page.Edit()->setText("x");
        page.accept();  // refused: the input does not pass
        EXPECT_TRUE(page.isVisible());
        page.Edit()->setText("55");
        page.accept();
    });
    EXPECT_EQ(page.DoModal(), QDialog::Accepted);
    EXPECT_EQ(data->Value(), 55);
    EXPECT_EQ(page.Edit(), nullptr);  // the controls go with the window

    // The same page object can be run modally again after its window and controls have gone.
    QTimer::singleShot(0, &page, [&] { page.reject(); });
    EXPECT_EQ(page.DoModal(), QDialog::Rejected);
}

TEST_F(CfgFrameTest, NodesLeavingTheTreeLeaveTheOpenFrame)
{
    QPointer<XCfgFrameDlg> frame = OpenDeviceFrame();
    auto* tree = frame->findChild<QTreeWidget*>("101");
    Select(frame, "beta");
    Select(frame, "gamma");
    QPointer<XCfgDlg> gammaPage = frame->GetShownPage();

    manager.UnRegister(device->third->Data());  // its page is the one shown
    EXPECT_EQ(Item(frame, "gamma"), nullptr);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(frame->GetShownPage(), nullptr);
    // Unregistering stops the page and takes it out of the frame, but does not delete it.
    ASSERT_FALSE(gammaPage.isNull());
    EXPECT_FALSE(gammaPage->IsStarted());
    EXPECT_EQ(frame->GetUsedNodes(), (std::vector<XCfgData*>{device->small->Data()}));
    // The frame has to stay usable after losing the node it was showing.
    Select(frame, "Alpha");
    EXPECT_EQ(frame->GetShownPage(), device->large->Data()->GetDialog());

    // Reverses the order TearDown keeps: the data goes first, and the open frame must drop its
    // items, shown page and used nodes without touching them later.
    device.reset();  // the device goes while its frame is open
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(frame->GetShownPage(), nullptr);
    EXPECT_TRUE(frame->GetUsedNodes().empty());
    tree->setCurrentItem(tree->topLevelItem(0));  // none is left to select
    // Cancel still has to end an emptied frame and enable the main window again.
    Click(frame, 2);
    RunDeferredDeletes();
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(mainWindow.isEnabled());
}
