/*
 * Builds controls in a grid and names them by numeric id, so that Item and the exchange routines
 * can find them later. Pages create their controls first, fill the lists next and then exchange
 * data. The exchange helpers work on a copy of the value and keep the stored one when a saving
 * pass finds no selection. Focus checks are attached as event filters owned by the control they
 * watch.
 */
#include "Lib/ui/pages/KorPage.h"

#include "Lib/entry/Resources.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/config/VkCfgDataMgr.h"
#include "VASKO32/ui/config/XCfgFrameDlg.h"
#include "VASKO32/ui/dialog/DDX.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Marks a combo box without a selection, so no list entry can be saved under this code.
constexpr uint32_t kNoSelection = 0xFFFFFFFF;

// Calls the check on every focus loss of the control it belongs to while the
// control is shown: a window that closes or is destroyed takes the focus
// from its controls too, and then there is nothing to check.
class FocusOutFilter : public QObject {
public:
    // The control is the parent of the filter and deletes it, so the check lives as long as the
    // control. Whatever the check captures must last as long.
    FocusOutFilter(QWidget* control, std::function<void()> check)
        : QObject(control), m_check(std::move(check))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && static_cast<QWidget*>(watched)->isVisible()) m_check();
        // The event is passed on after the check, so the control still handles its own loss of
        // focus.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_check;
};

// A control without an id (-1) stays unnamed.
template <typename Control>
Control* Named(Control* control, int id)
{
    if (id >= 0) control->setObjectName(QString::number(id));
    return control;
}

}  // namespace

QWidget* SetDialogHelpID(QWidget* window, uint32_t helpId)
{
    if (auto* frame = dynamic_cast<XCfgFrameDlg*>(window)) frame->SetHelpID(helpId);
    return window;
}

QString UiText(uint32_t stringId)
{
    return plat::Cp1252ToQString(korqdev::LoadResString(stringId));
}

QString UiText(const char* cp1252)
{
    return plat::Cp1252ToQString(cp1252);
}

QString UiText(const std::string& cp1252)
{
    return plat::Cp1252ToQString(cp1252);
}

KorPage::KorPage(int templateId, int parent, VkCfgDataMgr* data, XCfgManager* manager)
    : VkCfgDlg(templateId, parent, data, manager)
{
}

// The page's direct owner holds the storage; the component is one step further up. Both owners
// must exist, as neither is tested.
VkCfgComp* KorPage::Component() const
{
    return GetOwner()->GetOwner();
}

VkCfgDataStorage* KorPage::RawStorage() const
{
    return GetOwner()->GetStorage();
}

void KorPage::SetHostHelpId(uint32_t helpId)
{
    if (dynamic_cast<XCfgFrameDlg*>(window()))
        SetDialogHelpID(window(), helpId);
    else
        SetHelpId(helpId);
}

QGridLayout* KorPage::Grid()
{
    // The first call creates the grid and installs it as the page's layout, so later calls find
    // it. A page must not be given another kind of layout before that.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) return grid;
    return new QGridLayout(this);
}

QLabel* KorPage::AddStatic(int id, const QString& text, int row, int column, int span, QGridLayout* grid)
{
    // The page is the parent at first; adding the label to a group's grid moves it to the group
    // box.
    auto* label = Named(new QLabel(text, this), id);
    (grid ? grid : Grid())->addWidget(label, row, column, 1, span);
    return label;
}

QLineEdit* KorPage::AddEdit(int id, int row, int column, QGridLayout* grid)
{
    auto* edit = Named(new QLineEdit(this), id);
    (grid ? grid : Grid())->addWidget(edit, row, column);
    return edit;
}

QComboBox* KorPage::AddCombo(int id, int row, int column, int span, QGridLayout* grid)
{
    auto* combo = Named(new QComboBox(this), id);
    // The lists are filled, and refilled, after the page is laid out.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    (grid ? grid : Grid())->addWidget(combo, row, column, 1, span);
    return combo;
}

QCheckBox* KorPage::AddCheck(int id, const QString& text, int row, int column, QGridLayout* grid)
{
    auto* check = Named(new QCheckBox(text, this), id);
    (grid ? grid : Grid())->addWidget(check, row, column);
    return check;
}

QPushButton* KorPage::AddPush(int id, const QString& text, int row, int column, QGridLayout* grid)
{
    auto* button = Named(new QPushButton(text, this), id);
    // Otherwise Enter pressed in another field of a dialog could trigger this button.
    button->setAutoDefault(false);
    (grid ? grid : Grid())->addWidget(button, row, column);
    return button;
}

QGroupBox* KorPage::AddGroup(int id, const QString& text, int row, int column, int rowSpan,
                             int columnSpan, QGridLayout*& inner)
{
    auto* group = Named(new QGroupBox(text, this), id);
    inner = new QGridLayout(group);
    Grid()->addWidget(group, row, column, rowSpan, columnSpan);
    return group;
}

QButtonGroup* KorPage::AddRadios(std::initializer_list<std::pair<int, const char*>> buttons, int row,
                                 int column, QGridLayout* grid, bool vertical)
{
    QGridLayout* target = grid ? grid : Grid();
    // The first button is made before the loop because it must exist as the parent of the group.
    // The list must therefore hold at least one entry.
    auto* first = Named(new QRadioButton(UiText(buttons.begin()->second), target->parentWidget()),
                        buttons.begin()->first);
    // The row's group goes with its first button.
    auto* group = new QButtonGroup(first);
    int index = 0;
    for (const auto& [id, text] : buttons) {
        QRadioButton* button = index == 0 ? first : Named(new QRadioButton(UiText(text), target->parentWidget()), id);
        // The position serves as the group id: the second button of a row gets 1, whatever its
        // control id is.
        group->addButton(button, index);
        target->addWidget(button, vertical ? row + index : row, vertical ? column : column + index);
        ++index;
    }
    return group;
}

QGroupBox* KorPage::AddHarmonicChecks(int row, int column, int columnSpan, QGridLayout*& inner)
{
    QGroupBox* group = AddGroup(kHarmonicGroupId, "Harmonische", row, column, 1, columnSpan, inner);
    for (int index = 0; index < 40; ++index)
        AddCheck(HarmonicCheckId(index), QString("%1.").arg(index + 1), index / 8, index % 8, inner);
    return group;
}

void KorPage::FitSize()
{
    // Measures the controls as they are now, so it belongs after the last one has been added.
    resize(Grid()->sizeHint());
}

void OnFocusOut(QWidget* control, std::function<void()> check)
{
    new FocusOutFilter(control, std::move(check));
}

void Refuse(QLineEdit* edit, const std::string& lastAccepted)
{
    edit->setText(UiText(lastAccepted));
    // The focus is set from the event loop, after the current focus change has finished. With the
    // edit as context, the call is dropped if the edit is destroyed first.
    QMetaObject::invokeMethod(edit, [edit] { edit->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

void KorPage::ShowOrHide(QWidget* control, bool show)
{
    // A null control is ignored, so a lookup that finds nothing may be passed straight in.
    if (control) control->setVisible(show);
}

void KorPage::ExchangeCode(CDataExchange* dx, int id, uint32_t& value)
{
    // The exchange works on a copy, so a save without a selection cannot overwrite the stored
    // code.
    uint32_t code = value;
    DDX_CBData(dx, id, code);
    if (dx->m_bSaveAndValidate && code != kNoSelection) value = code;
}

void KorPage::ExchangeCode(CDataExchange* dx, int id, int32_t& value)
{
    // The cast keeps the bits, so a stored -1 passes through as 0xFFFFFFFF and comes back as -1.
    auto code = static_cast<uint32_t>(value);
    ExchangeCode(dx, id, code);
    value = static_cast<int32_t>(code);
}

void KorPage::ExchangeRadio(CDataExchange* dx, int firstId, int& value)
{
    int index = value;
    DDX_Radio(dx, firstId, index);
    // A negative index on saving means that no button is checked. With a stored 7 in a row of two
    // buttons, the 7 remains until the user picks one.
    if (!dx->m_bSaveAndValidate || index >= 0) value = index;
}

void KorPage::FillCodes(QComboBox* combo, std::initializer_list<std::pair<QString, uint32_t>> items)
{
    // Clearing first lets a page refill the list without duplicates, but it also drops the
    // selection, so a load has to follow.
    combo->clear();
    for (const auto& [text, code] : items) combo->addItem(text, vasko32::ItemData(code));
}
