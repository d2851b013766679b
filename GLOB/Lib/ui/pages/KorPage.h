#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/ui/config/VkCfgDlg.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class VkCfgComp;
class VkCfgDataStorage;

// Sets the help context of the window that hosts a page (the configuration
// frame) and returns the window; other windows are left alone.
ZEB_EXPORT QWidget* SetDialogHelpID(QWidget* window, uint32_t helpId);

// A text of the library's string table, or a Windows-1252 literal, for Qt.
QString UiText(uint32_t stringId);
QString UiText(const char* cp1252);
QString UiText(const std::string& cp1252);

// Runs the check when the control loses the focus.
void OnFocusOut(QWidget* control, std::function<void()> check);
// A refused entry: the edit shows the last accepted text and gets the focus
// back once the message's box is gone.
void Refuse(QLineEdit* edit, const std::string& lastAccepted);

// What the recorder's pages share: controls built in a grid with their ids as
// object names, the storage and component behind the page, the checks when an
// edit loses the focus, and the exchange of codes that keeps a stored value
// no list entry offers.
class KorPage : public VkCfgDlg {
public:
    KorPage(int templateId, int parent, VkCfgDataMgr* data, XCfgManager* manager);

protected:
    VkCfgComp* Component() const;
    template <typename Storage>
    Storage& StorageOf() const
    {
        return *static_cast<Storage*>(RawStorage());
    }
    template <typename Control>
    Control* Item(int id) const
    {
        return findChild<Control*>(QString::number(id));
    }

    // The help context of the frame, or of the page when it runs on its own.
    void SetHostHelpId(uint32_t helpId);

    // Controls, placed in `grid` (the page's own one when null).
    QGridLayout* Grid();
    QLabel* AddStatic(int id, const QString& text, int row, int column, int span = 1,
                      QGridLayout* grid = nullptr);
    QLineEdit* AddEdit(int id, int row, int column, QGridLayout* grid = nullptr);
    QComboBox* AddCombo(int id, int row, int column, int span = 1, QGridLayout* grid = nullptr);
    QCheckBox* AddCheck(int id, const QString& text, int row, int column, QGridLayout* grid = nullptr);
    QPushButton* AddPush(int id, const QString& text, int row, int column, QGridLayout* grid = nullptr);
    // A group box with a grid of its own, returned through `inner`.
    QGroupBox* AddGroup(int id, const QString& text, int row, int column, int rowSpan, int columnSpan,
                        QGridLayout*& inner);
    // A radio row: the buttons' ids and texts; their index in the row is their id in the group.
    QButtonGroup* AddRadios(std::initializer_list<std::pair<int, const char*>> buttons, int row,
                            int column, QGridLayout* grid = nullptr, bool vertical = false);
    // The group box "Harmonische" (11168) with the check boxes of orders 1 to
    // 40, eight to a line; `inner` is the group's grid, its rows from 5 on free.
    QGroupBox* AddHarmonicChecks(int row, int column, int columnSpan, QGridLayout*& inner);
    // The check box of order index + 1 (index 0 to 39).
    static int HarmonicCheckId(int index) { return index < 16 ? 11124 + index : 11125 + index; }
    static constexpr int kHarmonicGroupId = 11168;
    // Gives the page the size its controls want.
    void FitSize();

    static void ShowOrHide(QWidget* control, bool show);

    // The combo box's code by item data; saving with no selection keeps the
    // stored value, so a code the list lacks survives the page.
    static void ExchangeCode(CDataExchange* dx, int id, uint32_t& value);
    static void ExchangeCode(CDataExchange* dx, int id, int32_t& value);
    // A radio row's index; saving with no button checked (a stored index the
    // row does not have) keeps the value.
    static void ExchangeRadio(CDataExchange* dx, int firstId, int& value);
    // Fills a combo box with texts and codes.
    static void FillCodes(QComboBox* combo, std::initializer_list<std::pair<QString, uint32_t>> items);

private:
    VkCfgDataStorage* RawStorage() const;
};
