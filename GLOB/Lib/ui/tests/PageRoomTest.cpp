#include "Lib/ui/tests/PageFixture.h"

#include "Lib/ui/tests/ControlRoom.h"

#include <QScreen>
#include <QScrollArea>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using pagetest::PageTest;
using roomtest::CutText;
using roomtest::Describe;
using roomtest::TextWidth;
using roomtest::VisibleControls;

// Every page of the recorder, as the frame opens at its default size: each
// control gets the size it needs at least, and its texts are shown whole;
// so are the labels of the page tree.
TEST_F(PageTest, EveryPageShowsItsControlsWhole)
{
    Open(*root);
    XCfgFrameDlg* frame = Frame();
    ASSERT_NE(frame, nullptr);
    auto* tree = frame->findChild<QTreeWidget*>(QString::number(XCfgFrameDlg::kTreeId));
    ASSERT_NE(tree, nullptr);
    tree->expandAll();
    Settle();

    const auto* area = frame->findChild<QScrollArea*>(QString::number(XCfgFrameDlg::kPageAreaId));
    ASSERT_NE(area, nullptr);
    const QSize screen = frame->screen()->availableGeometry().size();
    int pages = 0;
    const QWidget* previous = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem* item = *it;
        const QString node = item->text(0);
        const QRect row = tree->visualItemRect(item);
        EXPECT_LE(tree->iconSize().width() + TextWidth(tree, node), row.width()) << node.toStdString();
        EXPECT_LE(row.right(), tree->viewport()->width()) << node.toStdString();

        tree->setCurrentItem(item);
        Settle();
        QWidget* page = frame->GetShownPage();
        if (!page || page == previous) continue;  // a node without a page of its own
        previous = page;
        ++pages;
        EXPECT_EQ(page->window(), frame) << node.toStdString();
        // Whole in view, unless the frame fills the screen already.
        const QSize view = area->viewport()->size();
        if (page->width() > view.width()) {
            EXPECT_EQ(frame->frameGeometry().width(), screen.width()) << node.toStdString();
        }
        if (page->height() > view.height()) {
            EXPECT_EQ(frame->frameGeometry().height(), screen.height()) << node.toStdString();
        }
        for (QWidget* control : VisibleControls(page)) {
            const std::string where = (node + ": " + Describe(control)).toStdString();
            const QSize least = control->minimumSizeHint();
            EXPECT_GE(control->width(), least.width()) << where;
            EXPECT_GE(control->height(), least.height()) << where;
            EXPECT_EQ(CutText(control).toStdString(), "") << where;
        }
    }
    EXPECT_GT(pages, 30);
}
