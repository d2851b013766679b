/*
 * Measures whether a laid-out control has room for its texts. VisibleControls picks the controls
 * of a window, CutText reports what does not fit in one of them, and Describe names it for a
 * message. CutText asks the control's own style for the space left to text, through a helper per
 * kind of control, and compares it with TextWidth in the control's font. Sizes are read as they
 * stand, so the layout must be done before.
 */
#include "Lib/ui/tests/ControlRoom.h"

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

namespace roomtest {

namespace {

// A line edit draws its text this far inside its contents on either side.
constexpr int kEditTextMargin = 2;

// Width the style leaves for the caption. Check boxes and radio buttons need their own sub-element
// because the indicator takes part of the width; other buttons use the push button's.
int ButtonRoom(const QAbstractButton* button)
{
    QStyleOptionButton option;
    // Fills in the control's rectangle, state and font metrics, from which the style computes its
    // answer.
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
    // The edit field is the part without the drop-down arrow, and so narrower than the control.
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
}

int EditRoom(const QLineEdit* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    // A frameless edit gets line width 0, so that no border is taken off its room.
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    return edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() - 2 * kEditTextMargin;
}

}  // namespace

// Drops '&' because it marks the shortcut letter and is not drawn: "&Alle" is measured as "Alle".
// The text is passed by value, so the caller's string stays as it is.
int TextWidth(const QWidget* control, QString text)
{
    return control->fontMetrics().horizontalAdvance(text.remove('&'));
}

QString CutText(const QWidget* control)
{
    QString cut;
    // A text exactly as wide as its room fits. Findings are appended, so a combo box can report
    // several entries.
    const auto check = [&cut, control](const QString& text, int room) {
        if (TextWidth(control, text) > room) cut += QString("\"%1\" in %2 px; ").arg(text).arg(room);
    };
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        // Wrapped text grows downwards, so its height at the present width is what counts.
        if (label->wordWrap()) {
            if (label->height() < label->heightForWidth(label->width())) cut = "wrapped text cut below";
        } else {
            check(label->text(), label->contentsRect().width());
        }
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        check(button->text(), ButtonRoom(button));
    } else if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
        // Checks each entry and not just the current one, since any of them may be selected later.
        for (int i = 0; i < combo->count(); ++i) check(combo->itemText(i), ComboRoom(combo));
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        check(edit->text(), EditRoom(edit));
    } else if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
        check(group->title(), group->contentsRect().width());
    }
    return cut;
}

std::vector<QWidget*> VisibleControls(QWidget* window)
{
    std::vector<QWidget*> controls;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        QWidget* holder = control->parentWidget();
        // isVisibleTo also works while the window itself is not shown yet. The parent test leaves
        // out inner parts, such as the line edit inside an editable combo box.
        if ((holder == window || qobject_cast<QGroupBox*>(holder)) && control->isVisibleTo(window))
            controls.push_back(control);
    }
    return controls;
}

QString Describe(const QWidget* control)
{
    return QString("%1 %2").arg(control->metaObject()->className(), control->objectName());
}

}  // namespace roomtest
