#include "Lib/ui/tests/PageFixture.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QScreen>
#include <QScrollArea>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using pagetest::PageTest;

namespace {

// A line edit draws its text this far inside its contents on either side.
constexpr int kEditTextMargin = 2;

int TextWidth(const QWidget* control, QString text)
{
    return control->fontMetrics().horizontalAdvance(text.remove('&'));
}

int ButtonRoom(const QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button)) contents = QStyle::SE_CheckBoxContents;
    if (qobject_cast<const QRadioButton*>(button)) contents = QStyle::SE_RadioButtonContents;
    return button->style()->subElementRect(contents, &option, button).width();
}

int ComboRoom(const QComboBox* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
}

int EditRoom(const QLineEdit* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    return edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() - 2 * kEditTextMargin;
}

// What does not fit of the control's texts; empty when everything does.
QString CutText(const QWidget* control)
{
    QString cut;
    const auto check = [&cut, control](const QString& text, int room) {
        if (TextWidth(control, text) > room) cut += QString("\"%1\" in %2 px; ").arg(text).arg(room);
    };
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->wordWrap()) {
            if (label->height() < label->heightForWidth(label->width())) cut = "wrapped text cut below";
        } else {
            check(label->text(), label->contentsRect().width());
        }
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        check(button->text(), ButtonRoom(button));
    } else if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
        for (int i = 0; i < combo->count(); ++i) check(combo->itemText(i), ComboRoom(combo));
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        check(edit->text(), EditRoom(edit));
    } else if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
        check(group->title(), group->contentsRect().width());
    }
    return cut;
}

// The page's own controls: those of its group boxes too, not the parts that
// make up a composite control.
std::vector<QWidget*> VisibleControls(QWidget* page)
{
    std::vector<QWidget*> controls;
    for (QWidget* control : page->findChildren<QWidget*>()) {
        QWidget* holder = control->parentWidget();
        if ((holder == page || qobject_cast<QGroupBox*>(holder)) && control->isVisibleTo(page))
            controls.push_back(control);
    }
    return controls;
}

QString Describe(const QWidget* control)
{
    return QString("%1 %2").arg(control->metaObject()->className(), control->objectName());
}

}  // namespace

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
