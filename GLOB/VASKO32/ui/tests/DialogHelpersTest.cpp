/*
 * Checks how dialog data moves between variables and controls, and how bitmaps load with or
 * without a palette. Each exchange test builds controls named by their ids, sets a callback that
 * lists the exchange routines, and calls UpdateData: false loads the controls from the variables,
 * true saves them back. The routines run in the order listed, and the first failure ends the
 * exchange, so variables handled before it may have changed while later ones keep their values.
 */
#include "VASKO32/ui/bitmap/VkDIBitmap.h"
#include "VASKO32/ui/dialog/DDX.h"
#include "VASKO32/ui/dialog/Dialog.h"
#include "VASKO32/ui/tests/TestImages.h"

#include "PLATFORM/archive/Object.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

class ExchangeDialog : public CDialog {
public:
    // Must be set before UpdateData is called, because calling an empty std::function throws.
    std::function<void(CDataExchange*)> exchange;

protected:
    void DoDataExchange(CDataExchange* dx) override { exchange(dx); }
};

constexpr int kComboId = 1001;
constexpr int kListId = 1002;
// Saving yields this value when no line is selected.
constexpr uint32_t kNone = 0xFFFFFFFF;

struct SelectionCase {
    const char* what;
    uint32_t loaded;  // kNone: no selection made
    int row;          // expected selected row after loading
    uint32_t saved;   // value read back
};

}  // namespace

TEST(DataExchange, ComboAndListSelectByItemData)
{
    const SelectionCase cases[] = {
        {"no selection", kNone, -1, kNone},
        {"a value of one line", 9, 1, 9},
        {"no line carries it", 5, -1, kNone},
        {"two equal lines: the upper", 7, 0, 7},
    };
    for (const auto& c : cases) {
        ExchangeDialog dialog;
        auto* combo = new QComboBox(&dialog);
        combo->setObjectName(QString::number(kComboId));
        auto* list = new QListWidget(&dialog);
        list->setObjectName(QString::number(kListId));
        // Rows 0, 1 and 2 carry 7, 9 and 7. Loading 9 therefore selects row 1, loading 7 stops at
        // row 0, and 5 matches no row.
        for (uint32_t value : {7u, 9u, 7u}) {
            combo->addItem(QString::number(value), vasko32::ItemData(value));
            auto* line = new QListWidgetItem(QString::number(value), list);
            line->setData(Qt::UserRole, vasko32::ItemData(value));
        }
        // A combo box selects its first item by itself when that is added, which would spoil the
        // case without a selection.
        combo->setCurrentIndex(-1);
        uint32_t comboValue = c.loaded, listValue = c.loaded;
        dialog.exchange = [&](CDataExchange* dx) {
            DDX_CBData(dx, kComboId, comboValue);
            DDX_LBData(dx, kListId, listValue);
        };
        if (c.loaded != kNone) {
            ASSERT_TRUE(dialog.UpdateData(false)) << c.what;
        }
        EXPECT_EQ(combo->currentIndex(), c.row) << c.what;
        EXPECT_EQ(list->selectedItems().size(), c.row < 0 ? 0 : 1) << c.what;
        ASSERT_TRUE(dialog.UpdateData(true)) << c.what;
        // A value that no line carries is not kept: 5 is loaded, nothing gets selected, and kNone
        // is read back.
        EXPECT_EQ(comboValue, c.saved) << c.what;
        EXPECT_EQ(listValue, c.saved) << c.what;
    }
}

TEST(DataExchange, PointersAndFailures)
{
    CObject first, second;
    ExchangeDialog dialog;
    auto* combo = new QComboBox(&dialog);
    combo->setObjectName(QString::number(kComboId));
    combo->addItem("a", vasko32::ItemDataPtr(&first));
    combo->addItem("b", vasko32::ItemDataPtr(&second));
    // Starts at the second object so that the load has to find row 1 by address and cannot pass by
    // taking the first line.
    CObject* value = &second;
    dialog.exchange = [&](CDataExchange* dx) { DDX_CBDataPtr(dx, kComboId, value); };
    ASSERT_TRUE(dialog.UpdateData(false));
    EXPECT_EQ(combo->currentIndex(), 1);
    combo->setCurrentIndex(-1);
    ASSERT_TRUE(dialog.UpdateData(true));
    // For pointers, no selection is read back as null.
    EXPECT_EQ(value, nullptr);

    // A control of another kind fails the exchange, and the routines after it do not run.
    bool later = false;
    dialog.exchange = [&](CDataExchange* dx) {
        // The id belongs to a combo box, while this routine expects a list box.
        DDX_LBDataPtr(dx, kComboId, value);
        later = true;
    };
    EXPECT_FALSE(dialog.UpdateData(true));
    EXPECT_FALSE(later);
}

// Text, numbers, check boxes, radio rows and the checks after them.
TEST(DataExchange, TextsNumbersChecksAndRadios)
{
    constexpr int kEditId = 1003, kCheckId = 1004, kRadioId = 1005;
    struct Case {
        const char* typed;
        bool saves;           // the whole exchange passes
        const char* message;  // the box shown when it does not
        int32_t number;
        double real;
    };
    // The case with 120 expects the number to be 120 despite the failure: the text is converted
    // and stored first, and the range is checked afterwards. Text that is no whole number leaves
    // the initial 0.
    const Case cases[] = {
        {"42", true, nullptr, 42, 42},
        {"1,5", false, "Geben Sie eine ganze Zahl ein.", 0, 0},
        {"x", false, "Geben Sie eine ganze Zahl ein.", 0, 0},
        {"120", false, "Geben Sie eine ganze Zahl zwischen 0 und 100 ein.", 120, 120},
        {"7", true, nullptr, 7, 7},
    };
    for (const auto& c : cases) {
        plat::testing::MessageBoxRecorder boxes;
        ExchangeDialog dialog;
        auto* edit = new QLineEdit(&dialog);
        edit->setObjectName(QString::number(kEditId));
        auto* check = new QCheckBox(&dialog);
        check->setObjectName(QString::number(kCheckId));
        auto* group = new QButtonGroup(&dialog);
        for (int i = 0; i < 3; ++i) {
            auto* radio = new QRadioButton(&dialog);
            // The row has the consecutive ids 1005 to 1007, and DDX_Radio is given only the first.
            // The group numbers the buttons from 0, so the value 2 means the third button.
            radio->setObjectName(QString::number(kRadioId + i));
            group->addButton(radio, i);
        }
        std::string text = "\xE4lt";
        int32_t number = 0;
        int checked = 1, radio = 2;
        dialog.exchange = [&](CDataExchange* dx) {
            DDX_Text(dx, kEditId, number);
            DDV_MinMaxInt(dx, number, 0, 100);
            DDX_Check(dx, kCheckId, checked);
            DDX_Radio(dx, kRadioId, radio);
        };
        ASSERT_TRUE(dialog.UpdateData(false));
        EXPECT_TRUE(check->isChecked());
        EXPECT_EQ(group->checkedId(), 2);
        // All three controls now differ from what was loaded, which shows how far a save got.
        edit->setText(c.typed);
        check->setChecked(false);
        group->button(1)->setChecked(true);
        EXPECT_EQ(dialog.UpdateData(true), c.saves) << c.typed;
        EXPECT_EQ(number, c.number) << c.typed;
        // With "120" the check box and radio row are never reached, so 1 and 2 remain; with "42"
        // they become 0 and 1.
        EXPECT_EQ(checked, c.saves ? 0 : 1) << "stops at the failing control";
        EXPECT_EQ(radio, c.saves ? 1 : 2);
        if (c.message) {
            ASSERT_EQ(boxes.Boxes().size(), 1u) << c.typed;
            EXPECT_EQ(boxes.Boxes()[0].text, c.message);
        } else {
            EXPECT_TRUE(boxes.Boxes().empty());
        }

        double real = 0;
        dialog.exchange = [&](CDataExchange* dx) { DDX_Text(dx, kEditId, real); };
        edit->setText(c.typed);
        // Only "x" fails as a real number. "1,5" was refused as a whole number but passes here,
        // and 120 passes because this exchange has no range check.
        const bool isReal = std::string(c.typed) != "x";
        EXPECT_EQ(dialog.UpdateData(true), isReal) << c.typed;
        EXPECT_EQ(real, std::string(c.typed) == "1,5" ? 1.5 : c.real) << "a comma is a decimal point";

        // Strings keep every byte; the length check fails past the count.
        dialog.exchange = [&](CDataExchange* dx) {
            DDX_Text(dx, kEditId, text);
            DDV_MaxChars(dx, text, 3);
        };
        // The text has exactly 3 characters and so meets the limit of 3, while "vier" with 4
        // exceeds it.
        ASSERT_TRUE(dialog.UpdateData(false));
        ASSERT_TRUE(dialog.UpdateData(true));
        EXPECT_EQ(text, "\xE4lt");
        edit->setText("vier");
        EXPECT_FALSE(dialog.UpdateData(true));
        // Takes the last box, since the earlier exchanges of this round may have left their own
        // messages.
        EXPECT_EQ(boxes.Boxes().back().text, "Geben Sie nicht mehr als 3 Zeichen ein.");
    }

    // An index no button has leaves the row without a check.
    ExchangeDialog dialog;
    auto* group = new QButtonGroup(&dialog);
    auto* first = new QRadioButton(&dialog);
    first->setObjectName(QString::number(kRadioId));
    group->addButton(first, 0);
    // Checked beforehand so that the load has something to clear. An exclusive group ignores a
    // plain setChecked(false) on its checked button, so clearing takes more than that call.
    first->setChecked(true);
    int radio = 5;
    dialog.exchange = [&](CDataExchange* dx) { DDX_Radio(dx, kRadioId, radio); };
    ASSERT_TRUE(dialog.UpdateData(false));
    EXPECT_FALSE(first->isChecked());
    ASSERT_TRUE(dialog.UpdateData(true));
    // Saving a row without a checked button gives -1, not the 5 that was loaded.
    EXPECT_EQ(radio, -1);
}

TEST(VkDIBitmapTest, PaletteOnlyForIndexedPictures)
{
    QImage indexed(4, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    // Fills with colour table index 1, not with a colour, so the pixels show as blue.
    indexed.fill(1);
    QImage trueColour(4, 2, QImage::Format_RGB888);
    trueColour.fill(Qt::green);
    RegisterTestImages({{41, indexed}, {42, trueColour}});

    VkDIBitmap bitmap;
    ASSERT_EQ(bitmap.LoadPaletteBitmap(41), 1);
    EXPECT_EQ(bitmap.GetPalette(), (QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 255)}));
    EXPECT_EQ(bitmap.GetImage().pixel(0, 0), qRgb(0, 0, 255));

    ASSERT_EQ(bitmap.LoadPaletteBitmap(42), 1);
    // The same object held a palette a moment ago; loading a true-colour picture must drop it.
    EXPECT_TRUE(bitmap.GetPalette().isEmpty());
    EXPECT_EQ(bitmap.GetImage().size(), QSize(4, 2));

    EXPECT_EQ(bitmap.LoadPaletteBitmap(43), 0);  // missing: the last picture stays
    EXPECT_EQ(bitmap.GetImage().size(), QSize(4, 2));

    // The framework's own pictures are there.
    for (uint32_t id : {3000u, 3001u, 3102u}) EXPECT_EQ(bitmap.LoadPaletteBitmap(id), 1) << id;
    // Refers to picture 3102, the last one loaded by the loop.
    EXPECT_EQ(bitmap.GetImage().size(), QSize(16, 16));
}
