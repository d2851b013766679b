/*
 * Works the project tree as a user does, with keys, mouse, popup menus and drops, and checks that
 * the tree items, the components behind them and the document's modified flag agree. Components
 * are mostly added to the document first and appear as items with UpdateAllViews(); commands then
 * act on the selected item. Menus run their own event loop, so PopupAnswer has to be set up before
 * the click that opens one. Answers to message boxes are likewise queued before the command that
 * asks.
 */
#include "ProjectViewFixture.h"

#include "KORPROJECT/app/document/DocStrings.h"
#include "KORPROJECT/app/ui/view/KorProjectTreeCtrl.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/NvNode.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QShortcut>
#include <QTest>
#include <QTimer>

#include <functional>

namespace viewtest {
namespace {

using Tree = CKorProjectTreeCtrl;

// Item texts are converted to the one-byte code page in which component names are held, so both
// can be compared directly. A null item gives "(none)" instead of a crash, which keeps a failing
// check readable.
std::string Text(QTreeWidgetItem* item) { return item ? plat::QStringToCp1252(item->text(0)) : "(none)"; }

// The texts of the items under the item, in order.
std::vector<std::string> Children(QTreeWidgetItem* item)
{
    std::vector<std::string> texts;
    // A null item has no children and gives an empty list.
    for (int i = 0; item && i < item->childCount(); ++i) texts.push_back(Text(item->child(i)));
    return texts;
}

// Answers the popup menu that opens next: keeps its command ids and texts,
// then chooses the command (0: none).
struct PopupAnswer {
    explicit PopupAnswer(uint32_t choose = 0)
    {
        // The timer fires inside the menu's own event loop. It refers to this object, so the
        // object has to live until events have been processed. With no popup open, it leaves
        // opened false.
        QTimer::singleShot(0, [this, choose] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            opened = true;
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                texts.push_back(plat::QStringToCp1252(action->text()));
                if (choose && action->objectName() == QString::number(choose)) chosen = action;
            }
            // Either branch closes the menu; otherwise the call that opened it would not return.
            if (chosen) {
                menu->setActiveAction(chosen);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                menu->close();
            }
        });
    }
    bool opened = false;
    std::vector<std::string> texts;
};

void RightClick(QWidget* viewport, const QPoint& point)
{
    // The event is delivered within the call, so a menu opened by it has been answered and closed
    // when RightClick() returns.
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
    QApplication::sendEvent(viewport, &event);
}

TEST_F(ProjectViewTest, EveryUpdateRebuildsTheTreeExpandedFromTheRoot)
{
    NvNode& node = AddNode(Master(), "N");
    NvDevice& device = AddDevice(node, "D");
    document->UpdateAllViews();
    ASSERT_EQ(Tree().topLevelItemCount(), 1);
    QTreeWidgetItem* master = Tree().topLevelItem(0);
    EXPECT_EQ(Text(master), "Master");
    EXPECT_TRUE(master->isExpanded());
    EXPECT_EQ(Children(master), std::vector<std::string>{"N"});
    // The link between item and component is checked in both directions, since commands go from
    // the item to the component and updates go the other way.
    EXPECT_EQ(CXTreeCtrl::ComponentOf(master->child(0)->child(0)), &device);
    EXPECT_EQ(CXTreeCtrl::ItemOf(&device), master->child(0)->child(0));
    EXPECT_EQ(master->data(0, CXTreeCtrl::kStateRole).toInt(), Master().GetCommType());
}

TEST_F(ProjectViewTest, InsertedNodesAndDevicesAreNamedAndSelected)
{
    Select(Master());
    ASSERT_TRUE(Run(Tree::kIdMasterNode));
    ASSERT_TRUE(Run(Tree::kIdMasterDevice));  // under the selected new node
    QTreeWidgetItem* master = CXTreeCtrl::ItemOf(&Master());
    // The master has a single child although two things were inserted. The first command selected
    // the new node, and the device was then placed under it.
    ASSERT_EQ(Children(master), std::vector<std::string>{"Knoten1"});
    QTreeWidgetItem* node = master->child(0);
    EXPECT_TRUE(node->isExpanded());
    ASSERT_EQ(node->childCount(), 1);
    auto* device = dynamic_cast<NvDevice*>(CXTreeCtrl::ComponentOf(node->child(0)));
    ASSERT_NE(device, nullptr);
    // The default name is built from the library's handle, so a device with handle 1 is called
    // "Gerät 1".
    EXPECT_EQ(device->GetName(), "Ger\xE4t " + std::to_string(device->GetDeviceHandle()));
    EXPECT_EQ(Tree().SelectedItem(), node->child(0));
    EXPECT_TRUE(document->IsModified());
}

// The items of the tree as text, children indented.
std::string ItemsText(QTreeWidgetItem* item, int depth = 0)
{
    // Two blanks are put in front for each level, so a device inside a node of the master starts
    // with four.
    std::string text = std::string(size_t(depth) * 2, ' ') + Text(item) + "\n";
    for (int i = 0; i < item->childCount(); ++i) text += ItemsText(item->child(i), depth + 1);
    return text;
}

TEST_F(ProjectViewTest, AProjectMadeInTheTreeReopensWithTheSameTreeAndBytes)
{
    Select(Master());
    ASSERT_TRUE(Run(Tree::kIdMasterNode));
    // The first insertion left Knoten1 selected. Without selecting the master again, the second
    // node would not land beside it.
    Select(Master());
    ASSERT_TRUE(Run(Tree::kIdMasterNode));
    Select(*Master().GetFirstChild());
    ASSERT_TRUE(Run(Tree::kIdNodeDevice));
    const std::string tree = ItemsText(Tree().topLevelItem(0));
    EXPECT_EQ(tree, "Master\n  Knoten1\n    Ger\xE4t 1\n  Knoten2\n");

    const std::string path = tmp.File("Neu.prj");
    ASSERT_EQ(document->SaveAs(path), 0u);
    const std::string bytes = plat::testing::TempDir::Read(path);
    // The document is emptied in between, so that the tree compared after opening can only have
    // come from the file.
    ASSERT_TRUE(document->OnNewDocument());
    EXPECT_EQ(ItemsText(Tree().topLevelItem(0)), "Master\n");
    ASSERT_TRUE(document->OnOpenDocument(path));
    EXPECT_EQ(ItemsText(Tree().topLevelItem(0)), tree);
    // Saving the reopened project has to give the same bytes, which also catches data that is not
    // visible in the tree.
    ASSERT_EQ(document->SaveAs(path), 0u);
    EXPECT_EQ(plat::testing::TempDir::Read(path), bytes);
}

TEST_F(ProjectViewTest, ANodeGoesOnlyWhenTheUserSaysYesADeviceAtOnce)
{
    NvNode& node = AddNode(Master(), "N");
    AddNode(node, "Inner");
    NvDevice& device = AddDevice(Master(), "D");
    document->UpdateAllViews();
    document->SetModifiedFlag(false);

    Select(node);
    boxes.QueueAnswer(IDNO);
    ASSERT_TRUE(Run(Tree::kIdDeleteNode));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, projectdoc::LoadString(projectdoc::kStrAskDeleteNode));
    EXPECT_EQ(boxes.Boxes()[0].type, MB_YESNO | MB_ICONQUESTION);
    // Two children are left, N and D. The inner node hangs under N and is not counted here.
    EXPECT_EQ(Master().GetChildCount(), 2);
    EXPECT_FALSE(document->IsModified());

    boxes.QueueAnswer(IDYES);
    ASSERT_TRUE(Run(Tree::kIdDeleteNode));
    // Deleting N takes its inner node along, and the sibling D stays.
    EXPECT_EQ(Children(CXTreeCtrl::ItemOf(&Master())), std::vector<std::string>{"D"});
    EXPECT_EQ(Master().GetChildCount(), 1);
    EXPECT_TRUE(document->IsModified());

    Select(device);
    ASSERT_TRUE(Run(Tree::kIdDeleteDevice));
    // The count is still the two boxes from the node's two attempts, so the device went without a
    // question.
    EXPECT_EQ(boxes.Boxes().size(), 2u) << "no question for a device";
    EXPECT_EQ(Master().GetChildCount(), 0);
    EXPECT_EQ(CXTreeCtrl::ItemOf(&Master())->childCount(), 0);
}

TEST_F(ProjectViewTest, F2RenamesWithAtMost127Characters)
{
    NvNode& node = AddNode(Master(), "N");
    document->UpdateAllViews();
    document->SetModifiedFlag(false);
    Select(node);
    QTest::keyClick(&Tree(), Qt::Key_F2);
    auto* edit = Tree().findChild<QLineEdit*>(QStringLiteral("label"));
    ASSERT_NE(edit, nullptr) << "F2 starts the edit";
    EXPECT_EQ(edit->maxLength(), 127);
    edit->selectAll();
    // 132 characters are typed: 130 times x, then y and z. The edit takes the first 127, so the
    // name consists of x alone and neither y nor z gets in.
    QTest::keyClicks(edit, QString(130, QLatin1Char('x')) + QStringLiteral("yz"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();  // the edit ends queued
    EXPECT_EQ(node.GetName(), std::string(127, 'x'));
    EXPECT_EQ(Text(CXTreeCtrl::ItemOf(&node)), node.GetName());
    EXPECT_TRUE(document->IsModified());

    // Escape keeps the old name.
    document->SetModifiedFlag(false);
    QTest::keyClick(&Tree(), Qt::Key_F2);
    edit = Tree().findChild<QLineEdit*>(QStringLiteral("label"));
    ASSERT_NE(edit, nullptr);
    // The typed text is thrown away by Escape, and the document must not count as modified either.
    QTest::keyClicks(edit, QStringLiteral("neu"));
    QTest::keyClick(edit, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(node.GetName(), std::string(127, 'x'));
    EXPECT_FALSE(document->IsModified());
}

// A label edit still open when its component leaves the tree is dropped: the
// typed name reaches no component, neither the one gone nor one in its place.
TEST_F(ProjectViewTest, AnOpenLabelEditWritesIntoNoComponentThatLeftTheTree)
{
    // Two ways for a component to vanish under an open edit: the whole project is replaced, or the
    // selected node alone is deleted after the question is answered.
    const struct {
        const char* name;
        std::function<void()> removal;
    } cases[] = {
        {"a new project", [&] { document->OnNewDocument(); }},
        {"the node deleted",
         [&] {
             boxes.QueueAnswer(IDYES);
             Run(Tree::kIdDeleteNode);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each turn adds its own node. The checks at the end of the loop make sure that the
        // previous turn left the master without children.
        NvNode& node = AddNode(Master(), "N");
        document->UpdateAllViews();
        Select(node);
        QTest::keyClick(&Tree(), Qt::Key_F2);
        auto* edit = Tree().findChild<QLineEdit*>(QStringLiteral("label"));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("neu"));
        c.removal();
        // The end of an edit is queued, so a write into a component that is gone would happen here
        // and not during the removal. The checks have to come after it.
        QApplication::processEvents();
        EXPECT_EQ(Master().GetName(), "Master");
        EXPECT_EQ(Master().GetChildCount(), 0);
        EXPECT_EQ(Text(CXTreeCtrl::ItemOf(&Master())), "Master");
    }
}

// Keys with Control go to the edit while a label is edited, not to the
// program's shortcuts.
TEST_F(ProjectViewTest, TheLabelEditKeepsControlKeysFromTheShortcuts)
{
    int saves = 0;
    QShortcut save(QKeySequence(Qt::CTRL | Qt::Key_S), view.get());
    QObject::connect(&save, &QShortcut::activated, [&] { ++saves; });
    Select(Master());
    // Shows first that the shortcut fires at all, so that the unchanged count after the same key
    // in the edit means something.
    QTest::keyClick(&Tree(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1) << "the shortcut works outside an edit";
    QTest::keyClick(&Tree(), Qt::Key_F2);
    auto* edit = Tree().findChild<QLineEdit*>(QStringLiteral("label"));
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);
    QTest::keyClick(edit, Qt::Key_Escape);
}

TEST_F(ProjectViewTest, ARightClickOnALabelOpensItsComponentsMenuAndEmptySpaceNothing)
{
    NvNode& node = AddNode(Master(), "Netz");
    document->UpdateAllViews();
    Select(Master());
    {
        // Both the menu choice and the answer to the question it leads to are prepared before the
        // click, because the click works through them before it returns.
        PopupAnswer answer(Tree::kIdDeleteNode);
        boxes.QueueAnswer(IDNO);
        RightClick(Tree().viewport(), LabelPoint(node));
        ASSERT_TRUE(answer.opened);
        // The master was selected before the click. The right click moves the selection to the
        // item under the cursor, and the command then acts on that item.
        EXPECT_EQ(Tree().SelectedItem(), CXTreeCtrl::ItemOf(&node));
        // The empty texts are the menu's separators.
        EXPECT_EQ(answer.texts, (std::vector<std::string>{"Umbenennen", "", "&L\xF6schen", "", "&Hinzuf\xFCgen"}));
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "the chosen command went the route to the selected node";
    EXPECT_EQ(boxes.Boxes()[0].text, projectdoc::LoadString(projectdoc::kStrAskDeleteNode));
    {
        PopupAnswer answer;
        const QRect label = Tree().LabelArea(CXTreeCtrl::ItemOf(&node));
        RightClick(Tree().viewport(), QPoint(label.right() + 20, label.center().y()));  // beside the label
        RightClick(Tree().viewport(), QPoint(5, Tree().viewport()->height() - 5));       // below the items
        // Lets the timer of the answer run now that no menu is open. Without this, opened would be
        // false whatever the clicks had done.
        QApplication::processEvents();
        EXPECT_FALSE(answer.opened);
    }
}

TEST_F(ProjectViewTest, TheMenuKeyOpensTheSelectedItemsMenu)
{
    Select(Master());
    PopupAnswer answer;
    QTest::keyClick(&Tree(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(answer.opened);
    EXPECT_NE(std::find(answer.texts.begin(), answer.texts.end(), "Hinzuf\xFCgen"), answer.texts.end());
}

// A drag of the item onto the target's label, as the drag's events bring it.
bool Drop(CXTreeCtrl& tree, QTreeWidgetItem* dragged, const QPoint& at)
{
    // The model hands the mime data over to the caller, and it has to outlive the events below,
    // which just point to it.
    std::unique_ptr<QMimeData> data(tree.model()->mimeData({tree.indexFromItem(dragged)}));
    QWidget* viewport = tree.viewport();
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    // After a refused move a real drag would not drop but leave, so the tree gets the leave event
    // and can take back its drop target.
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(viewport, &leave);
        return false;
    }
    QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

// Pressing on the item and moving past the drag distance starts a drag
// with the item and its image 15 pixels below and right of the cursor;
// never one of the master.
TEST_F(ProjectViewTest, TheMouseStartsADragOfAnyComponentButTheMaster)
{
    NvNode& node = AddNode(Master(), "Netz");
    document->UpdateAllViews();
    const auto dragFrom = [this](NvComponent& component) {
        QWidget* viewport = Tree().viewport();
        const QPoint start = LabelPoint(component);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
        // Both moves lie beyond the drag distance: with a distance of 10 they end 15 and 30 pixels
        // below the press.
        QTest::mouseMove(viewport, start + QPoint(0, QApplication::startDragDistance() + 5));
        QTest::mouseMove(viewport, start + QPoint(0, 2 * QApplication::startDragDistance() + 10));
        QDrag* drag = Tree().findChild<QDrag*>();  // gone once the events run
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start);
        return drag;
    };
    EXPECT_EQ(dragFrom(Master()), nullptr);
    // The guarded pointer turns null if the drag object is deleted, so the check below fails
    // cleanly instead of reading a dangling pointer.
    QPointer<QDrag> drag = dragFrom(node);
    ASSERT_FALSE(drag.isNull());
    // The hot spot is counted from the image's top left corner, so a negative one puts the image
    // to the right of the cursor and below it.
    EXPECT_EQ(drag->hotSpot(), QPoint(-15, -15));
    EXPECT_FALSE(drag->pixmap().isNull());
    ASSERT_NE(drag->mimeData(), nullptr);
    EXPECT_TRUE(drag->mimeData()->hasFormat(QString::fromLatin1(CXTreeCtrl::kDragFormat)));
}

TEST_F(ProjectViewTest, DropsThatTheRuleRefusesChangeNothing)
{
    NvNode& a = AddNode(Master(), "A");
    NvNode& b = AddNode(a, "B");
    NvDevice& d = AddDevice(Master(), "D");
    document->UpdateAllViews();
    document->SetModifiedFlag(false);
    // A is the parent of B, so dropping A on B would close a loop in the tree. Dropping B on A
    // would leave it where it already is, and a device takes no children.
    const struct {
        const char* what;
        NvComponent* dragged;
        NvComponent* target;
    } cases[] = {{"on itself", &a, &a}, {"on its child", &a, &b}, {"on a device", &a, &d}, {"on its parent", &b, &a}};
    for (const auto& c : cases) {
        EXPECT_FALSE(Drop(Tree(), CXTreeCtrl::ItemOf(c.dragged), LabelPoint(*c.target))) << c.what;
        EXPECT_EQ(b.GetParent(), &a) << c.what;
        EXPECT_EQ(a.GetParent(), &Master()) << c.what;
    }
    EXPECT_FALSE(Drop(Tree(), CXTreeCtrl::ItemOf(&a), QPoint(5, Tree().viewport()->height() - 5))) << "empty space";
    EXPECT_FALSE(document->IsModified());
    // The refused drags must not leave a drop target marked in the tree.
    EXPECT_EQ(Tree().DropTarget(), nullptr);
}

TEST_F(ProjectViewTest, ADroppedBranchMovesWithItsItemsAndIsSelected)
{
    NvNode& a = AddNode(Master(), "A");
    NvNode& b = AddNode(Master(), "B");
    NvDevice& d = AddDevice(b, "D");
    document->UpdateAllViews();
    document->SetModifiedFlag(false);
    QTreeWidgetItem* before = CXTreeCtrl::ItemOf(&b);
    // Icon and state are noted before the drop, because the moved branch gets new items
    // afterwards. Equal cache keys mean that the new item shows the same icon.
    const qint64 icon = before->icon(0).cacheKey();
    const QVariant state = CXTreeCtrl::ItemOf(&d)->data(0, CXTreeCtrl::kStateRole);

    ASSERT_TRUE(Drop(Tree(), before, LabelPoint(a)));
    EXPECT_EQ(b.GetParent(), &a);
    EXPECT_TRUE(document->IsModified());
    QTreeWidgetItem* itemA = CXTreeCtrl::ItemOf(&a);
    EXPECT_TRUE(itemA->isExpanded());
    EXPECT_EQ(Children(CXTreeCtrl::ItemOf(&Master())), std::vector<std::string>{"A"});
    ASSERT_EQ(Children(itemA), std::vector<std::string>{"B"});
    QTreeWidgetItem* movedB = itemA->child(0);
    EXPECT_EQ(CXTreeCtrl::ItemOf(&b), movedB);
    EXPECT_EQ(CXTreeCtrl::ComponentOf(movedB), &b);
    ASSERT_EQ(movedB->childCount(), 1);
    EXPECT_EQ(CXTreeCtrl::ItemOf(&d), movedB->child(0)) << "each moved component knows its new item";
    EXPECT_EQ(movedB->icon(0).cacheKey(), icon);
    EXPECT_EQ(movedB->child(0)->data(0, CXTreeCtrl::kStateRole), state);
    EXPECT_EQ(Tree().SelectedItem(), movedB);
}

TEST_F(ProjectViewTest, CommandsOfAComponentAreLiveOnlyWhileItsItemIsSelected)
{
    NvDevice& device = AddDevice(Master(), "D");
    document->UpdateAllViews();
    constexpr uint32_t kEditParameters = 32784;  // the device's own command
    // With a handler info passed in, OnCmdMsg() reports whether somebody handles the command and
    // does not carry it out, so no dialog opens here.
    CCmdHandlerInfo probe;
    Select(Master());
    EXPECT_FALSE(view->OnCmdMsg(kEditParameters, CN_COMMAND, nullptr, &probe));
    Select(device);
    EXPECT_TRUE(view->OnCmdMsg(kEditParameters, CN_COMMAND, nullptr, &probe));
    // The document's commands come after the tree and the view.
    EXPECT_TRUE(view->OnCmdMsg(CKorProjectDoc::kIdStopTransfer, CN_COMMAND, nullptr, &probe));
    EXPECT_TRUE(view->OnCmdMsg(CKorProjectView::ID_FILE_PRINT_PREVIEW, CN_COMMAND, nullptr, &probe));
}

TEST_F(ProjectViewTest, TheRefreshTimerClearsTheDeviceOverlays)
{
    NvDevice& device = AddDevice(Master(), "D");
    document->UpdateAllViews();
    // The timer is found by its id, which serves as its object name.
    auto* timer = view->findChild<QTimer*>(QString::number(CKorProjectView::kRefreshTimer));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    CXTreeCtrl::ItemOf(&device)->setData(0, CXTreeCtrl::kOverlayRole, 2);
    // Called directly, so the test does not wait the 1000 ms of the interval. The overlay 2 set
    // above has to be back at 0 afterwards.
    view->OnTimer();
    EXPECT_EQ(CXTreeCtrl::ItemOf(&device)->data(0, CXTreeCtrl::kOverlayRole).toInt(), 0);
}

}  // namespace
}  // namespace viewtest
