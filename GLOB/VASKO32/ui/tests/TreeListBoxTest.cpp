/*
 * Checks a list box that shows a tree as flat lines: expanding inserts children below their
 * parent, collapsing takes out the whole subtree, and items are freed with their lines. A shared
 * count of live test items reveals leaks, while the paths of all lines show order and parent links
 * in one comparison. Further tests check the accepted size of symbol strips, probe single pixels
 * of the drawn lines and send a key press.
 */
#include "VASKO32/ui/tests/TestImages.h"
#include "VASKO32/ui/treelist/TreeLBInfo.h"
#include "VASKO32/ui/treelist/TreeListBox.h"

#include <QKeyEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Raised by the constructor and lowered by the destructor of NamedItem. The tests compare it with
// absolute numbers, so each one must leave it at 0.
int g_liveItems = 0;

class NamedItem : public TreeLBInfo {
public:
    explicit NamedItem(std::string text, bool children = false, uint16_t bitmapId = 0)
        : m_text(std::move(text)), m_children(children), m_bitmapId(bitmapId)
    {
        ++g_liveItems;
    }
    ~NamedItem() override { --g_liveItems; }
    std::string GetText() const override { return m_text; }
    int HasChildren() const override { return m_children; }
    uint16_t GetBitmapId() const override { return m_bitmapId; }
    int IsEqual(const TreeLBInfo* other) const override { return other && other->GetText() == m_text; }

private:
    std::string m_text;
    bool m_children;
    uint16_t m_bitmapId;
};

// Takes texts because an initializer list cannot give up move-only pointers. Every item claims to
// have children, so it can be expanded further.
std::vector<std::unique_ptr<TreeLBInfo>> Items(std::initializer_list<const char*> texts)
{
    std::vector<std::unique_ptr<TreeLBInfo>> items;
    for (const char* text : texts) items.push_back(std::make_unique<NamedItem>(text, true));
    return items;
}

std::vector<std::string> Lines(const TreeListBox& box)
{
    std::vector<std::string> lines;
    for (int line = 0; line < box.count(); ++line) lines.push_back(box.GetInfo(line)->GetPath());
    return lines;
}

class TreeListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        box.AddItem(std::make_unique<NamedItem>("R", true));
        box.AddItem(std::make_unique<NamedItem>("S", true));
    }
    void TearDown() override
    {
        // The box is a member and outlives this method, so it has to be emptied before the count
        // is read.
        box.ResetContent();
        EXPECT_EQ(g_liveItems, 0);
    }
    TreeListBox box;
};

}  // namespace

TEST_F(TreeListBoxTest, ExpandingAndCollapsingTheLastLine)
{
    box.Expand(1, Items({"a", "b"}));
    EXPECT_EQ(Lines(box), (std::vector<std::string>{"R", "S", "S/a", "S/b"}));
    EXPECT_EQ(box.GetInfo(3)->m_level, 1);
    box.Collapse(1);
    EXPECT_EQ(Lines(box), (std::vector<std::string>{"R", "S"}));
    EXPECT_FALSE(box.GetInfo(1)->m_expanded);
    EXPECT_EQ(g_liveItems, 2);
}

TEST_F(TreeListBoxTest, CollapsingRemovesExpandedGrandchildrenAndNothingElse)
{
    box.Expand(0, Items({"a", "b"}));
    box.Expand(2, Items({"x", "y"}));
    box.Expand(1, Items({"p"}));
    EXPECT_EQ(Lines(box), (std::vector<std::string>{"R", "R/a", "R/a/p", "R/b", "R/b/x", "R/b/y", "S"}));
    EXPECT_EQ(box.Find(box.GetInfo(4)), 4);
    box.Collapse(0);
    EXPECT_EQ(Lines(box), (std::vector<std::string>{"R", "S"}));
    EXPECT_EQ(g_liveItems, 2);
    NamedItem gone("R/b/x");
    EXPECT_EQ(box.Find(&gone), -1);
}

TEST_F(TreeListBoxTest, CollapsingKeepsLinesAddedAfterTheSubtree)
{
    struct Case {
        const char* what;
        int expand;  // expanded while it is the last line
        int collapse;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"top-level line", 1, 1, {"R", "S", "T"}},
        {"line below an expanded one", 3, 3, {"R", "S", "S/a", "S/b", "T"}},
        {"its parent", 3, 1, {"R", "S", "T"}},
    };
    for (const Case& c : cases) {
        box.ResetContent();
        box.AddItem(std::make_unique<NamedItem>("R", true));
        box.AddItem(std::make_unique<NamedItem>("S", true));
        box.Expand(1, Items({"a", "b"}));
        if (c.expand != 1) box.Expand(c.expand, Items({"x"}));
        box.AddItem(std::make_unique<NamedItem>("T", true));
        box.Collapse(c.collapse);
        EXPECT_EQ(Lines(box), c.lines) << c.what;
        // Each line owns one item, so the two counts must agree.
        EXPECT_EQ(g_liveItems, static_cast<int>(c.lines.size())) << c.what;
    }
}

TEST_F(TreeListBoxTest, ItemStripsOfAnotherSizeAreRefused)
{
    RegisterTestImages({{51, QImage(48, 16, QImage::Format_RGB32)},
                        {52, QImage(32, 32, QImage::Format_RGB32)},
                        {53, QImage(48, 32, QImage::Format_RGB32)}});
    // 51 is too low, 52 too narrow and 53 exactly 48 × 32; 54 is not registered, and 0 stands for
    // no strip.
    for (auto [id, used] : {std::pair{51, false}, {52, false}, {53, true}, {54, false}, {0, false}}) {
        NamedItem item("i", false, static_cast<uint16_t>(id));
        EXPECT_EQ(item.GetBitmap() != nullptr, used) << id;
    }
}

TEST_F(TreeListBoxTest, LinesShowIndentedSymbolsOverTheBackground)
{
    box.Expand(0, Items({"a"}));
    box.resize(200, 100);
    // Lays the lines out at the new size now rather than in Qt's delayed pass, so that the picture
    // shows them in place.
    box.doItemsLayout();
    const QImage shot = box.viewport()->grab().toImage();
    const QRgb base = box.palette().base().color().rgb();
    const QRgb outline = qRgb(128, 128, 128);  // the frame of the "+" symbol
    // Line 0 at level 0: the symbol at x 0, 2 px down; its corner is masked out.
    EXPECT_EQ(shot.pixel(3, 5), outline);
    EXPECT_EQ(shot.pixel(1, 3), base);
    // Line 1 at level 1: narrowed by 2 and moved right by 5.
    EXPECT_EQ(shot.pixel(7 + 3, 20 + 5), outline);
    // The symbol's frame would be here without the indentation of 7 px.
    EXPECT_EQ(shot.pixel(3, 20 + 5), base);
    EXPECT_EQ(box.sizeHintForRow(0), TreeListBox::kLineHeight);
}

TEST_F(TreeListBoxTest, SpaceActsAsDoubleClick)
{
    // The box emits doubleClicked with a model index; QListWidget turns that into this item
    // signal, so handlers of both are served.
    QSignalSpy spy(&box, &QListWidget::itemDoubleClicked);
    box.setCurrentRow(1);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QCoreApplication::sendEvent(&box, &space);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(box.row(spy.at(0).at(0).value<QListWidgetItem*>()), 1);
}

TEST(TreeListBoxLifetime, TheBoxDeletesTheItemsItStillHolds)
{
    {
        // The inner scope destroys the box before the final count.
        TreeListBox box;
        box.AddItem(std::make_unique<NamedItem>("R", true));
        box.Expand(0, Items({"a", "b"}));
        EXPECT_EQ(g_liveItems, 3);
    }
    EXPECT_EQ(g_liveItems, 0);
}
