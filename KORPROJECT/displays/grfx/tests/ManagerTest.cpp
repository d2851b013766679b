/*
 * Drives the display's manager with mouse events and checks selection, stacking, dragging, the
 * context menu and the layout on resize. The fixture loads two voltage elements from a layout file
 * and shows the dialog, so the clicks hit real widgets. A menu blocks the click that opens it, so
 * OnMenu must be called before that click; it records the entries and then closes the menu or
 * picks one. A picked command reaches the dialog later, through the event queue.
 */
#include "KORPROJECT/displays/grfx/ActionManager.h"
#include "KORPROJECT/displays/grfx/GrfxDlg.h"
#include "KORPROJECT/displays/grfx/GrfxElem.h"
#include "KORPROJECT/displays/grfx/tests/DisplayTestSupport.h"
#include "KORPROJECT/indicators/MoveWnd.h"
#include "KORPROJECT/indicators/TnAnaCtrl.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

namespace grfx::testing {
namespace {

TEST(ContextMenuTest, EntriesWithAndWithoutSelection)
{
    const std::vector<MenuEntry> none{{1300, 8029}, {0, 0}, {1303, 8031}, {1305, 8033},
                                      {0, 0},       {1308, 8034}, {0, 0},  {1304, 8032}};
    std::vector<MenuEntry> selected = none;
    // A selection adds its two commands directly after the first entry; the rest keeps its order.
    selected.insert(selected.begin() + 1, {{1301, 8028}, {1302, 8030}});
    EXPECT_EQ(ContextMenuEntries(false), none);
    EXPECT_EQ(ContextMenuEntries(true), selected);
}

// A shown menu: its commands (0 for separators) and texts.
struct ShownMenu {
    std::vector<int> commands;
    std::vector<std::string> texts;
};

// Reads the popup menu once it is open, then closes it or picks the command.
void OnMenu(ShownMenu& seen, int pick = 0)
{
    // The zero timer fires inside the menu's own event loop, while the click is still waiting. The
    // caller's ShownMenu is captured by reference and must live until then.
    QTimer::singleShot(0, [&seen, pick] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            seen.commands.push_back(action->isSeparator() ? 0 : action->data().toInt());
            if (!action->isSeparator()) seen.texts.push_back(plat::QStringToCp1252(action->text()));
            // A pick of 0 means no choice, so separators can never be chosen and the menu is just
            // closed.
            if (pick && action->data().toInt() == pick) chosen = action;
        }
        if (!chosen) {
            menu->close();
            return;
        }
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
    });
}

class ManagerTest : public DisplayTest {
protected:
    ManagerTest()
    {
        const LayoutEntry entry{"0,0,250,500", "1", "26214400", "0.", "230.", "V", "1"};
        LayoutEntry second = entry;
        // The elements cover 0 to 250 and 500 to 750 thousandths of the width, which leaves x =
        // 700 free for clicks on the background.
        second.rect = "500,500,750,1000";
        tmp.Write("DEV1.lay", LayoutText("2", {entry, second}));
        dialog = std::make_unique<GrfxDlg>(&devices, OneDevice(), false, nullptr, layout);
        dialog->resize(814, 614);
        dialog->show();
        manager = dialog->GetActionManager();
    }
    GrfxElem* Element(size_t i) { return dialog->Elements().at(i).get(); }

    std::unique_ptr<GrfxDlg> dialog;
    ActionManager* manager;
};

TEST_F(ManagerTest, ARightPressOnAnElementSelectsAndRaisesIt)
{
    ShownMenu background;
    OnMenu(background);
    QTest::mouseClick(manager, Qt::RightButton, {}, QPoint(700, 100));
    EXPECT_EQ(background.commands, (std::vector<int>{1300, 0, 1303, 1305, 0, 1308, 0, 1304}));
    EXPECT_EQ(manager->GetCurrentSel(), nullptr);

    ShownMenu onElement;
    OnMenu(onElement);
    QTest::mouseClick(Element(0)->Meter(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(onElement.commands, (std::vector<int>{1300, 1301, 1302, 0, 1303, 1305, 0, 1308, 0, 1304}));
    EXPECT_EQ(onElement.texts.front(), "Anzeige hinzuf\xFCgen ...");
    // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
    // would count as one.
    EXPECT_EQ(onElement.texts.back(), "Schlie\xDF" "en");
    EXPECT_EQ(manager->GetCurrentSel(), Element(0));
    // Qt keeps sibling widgets in stacking order in the children list, with the topmost last.
    const QObjectList& stack = manager->children();
    EXPECT_EQ(stack.indexOf(Element(0)), stack.size() - 1) << "raised above its siblings";

    QTest::mouseClick(manager, Qt::LeftButton, {}, QPoint(700, 100));
    EXPECT_EQ(manager->GetCurrentSel(), nullptr);
}

TEST_F(ManagerTest, ALeftPressOnAnElementDragsItWithinTheDisplay)
{
    QTest::mousePress(Element(0)->Meter(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(manager->GetCurrentSel(), Element(0));
    MoveWnd* drag = nullptr;  // no meta-object of its own: findChild would take any widget
    for (QObject* child : manager->children())
        if (auto* found = dynamic_cast<MoveWnd*>(child)) drag = found;
    ASSERT_NE(drag, nullptr);
    ASSERT_TRUE(drag->isVisible());
    EXPECT_FALSE(dialog->IsChanged());
    // The drop point goes from the meter to the manager's coordinates, is shifted there by 100 and
    // 50, and is then mapped into the drag window, which receives the release.
    const QPoint start = Element(0)->Meter()->mapTo(manager, QPoint(5, 5));
    const QPoint drop = drag->mapFrom(manager, start + QPoint(100, 50));
    QMouseEvent release(QEvent::MouseButtonRelease, drop, drag->mapToGlobal(drop), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(drag, &release);
    EXPECT_FALSE(drag->isVisible());
    // The element started at 4, 4, the corner of the client area, so it moves by exactly the mouse
    // offset.
    EXPECT_EQ(Element(0)->pos(), QPoint(4 + 100, 4 + 50));
    EXPECT_TRUE(dialog->IsChanged());
}

// The command reaches the dialog after the menu has gone.
TEST_F(ManagerTest, AChosenCommandIsPostedToTheDialog)
{
    ShownMenu menu;
    OnMenu(menu, kCmdArrange);
    QTest::mouseClick(manager, Qt::RightButton, {}, QPoint(700, 100));
    EXPECT_FALSE(dialog->IsChanged());
    // Nothing has changed right after the click, because the command is still queued; events must
    // run before the result shows.
    ASSERT_TRUE(ProcessUntil([&] { return dialog->IsChanged(); }));
    CRect rel;
    Element(1)->GetRelRect(rel);
    // Arranging two elements puts them side by side at full height, so the second takes the right
    // half.
    EXPECT_EQ(rel, CRect(500, 0, 1000, 1000));
}

TEST_F(ManagerTest, ResizingTheManagerReLaysEveryElementInProportion)
{
    // Less 4 pixels on each side, 408 by 308 leaves 400 by 300. A width of 250 thousandths is then
    // 100 pixels, a height of 500 is 150, and the second element starts 200 and 150 further on.
    manager->resize(408, 308);
    EXPECT_EQ(Element(0)->geometry(), QRect(4, 4, 100, 150));
    EXPECT_EQ(Element(1)->geometry(), QRect(4 + 200, 4 + 150, 100, 150));
    CRect rect;
    // GetRect includes the border, so it reports the full size.
    manager->GetRect(rect);
    EXPECT_EQ(rect.Width(), 408);
    EXPECT_EQ(rect.Height(), 308);
}

}  // namespace
}  // namespace grfx::testing
