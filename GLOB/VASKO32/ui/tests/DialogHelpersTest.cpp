#include "VASKO32/ui/bitmap/VkDIBitmap.h"
#include "VASKO32/ui/dialog/DDX.h"
#include "VASKO32/ui/dialog/Dialog.h"
#include "VASKO32/ui/tests/TestImages.h"

#include "PLATFORM/archive/Object.h"

#include <QComboBox>
#include <QListWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

class ExchangeDialog : public CDialog {
public:
    std::function<void(CDataExchange*)> exchange;

protected:
    void DoDataExchange(CDataExchange* dx) override { exchange(dx); }
};

constexpr int kComboId = 1001;
constexpr int kListId = 1002;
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
        for (uint32_t value : {7u, 9u, 7u}) {
            combo->addItem(QString::number(value), ItemData(value));
            auto* line = new QListWidgetItem(QString::number(value), list);
            line->setData(Qt::UserRole, ItemData(value));
        }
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
    combo->addItem("a", ItemDataPtr(&first));
    combo->addItem("b", ItemDataPtr(&second));
    CObject* value = &second;
    dialog.exchange = [&](CDataExchange* dx) { DDX_CBDataPtr(dx, kComboId, value); };
    ASSERT_TRUE(dialog.UpdateData(false));
    EXPECT_EQ(combo->currentIndex(), 1);
    combo->setCurrentIndex(-1);
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(value, nullptr);

    // A control of another kind fails the exchange, and the routines after it do not run.
    bool later = false;
    dialog.exchange = [&](CDataExchange* dx) {
        DDX_LBDataPtr(dx, kComboId, value);
        later = true;
    };
    EXPECT_FALSE(dialog.UpdateData(true));
    EXPECT_FALSE(later);
}

TEST(VkDIBitmapTest, PaletteOnlyForIndexedPictures)
{
    QImage indexed(4, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    indexed.fill(1);
    QImage trueColour(4, 2, QImage::Format_RGB888);
    trueColour.fill(Qt::green);
    RegisterTestImages({{41, indexed}, {42, trueColour}});

    VkDIBitmap bitmap;
    ASSERT_EQ(bitmap.LoadPaletteBitmap(41), 1);
    EXPECT_EQ(bitmap.GetPalette(), (QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 255)}));
    EXPECT_EQ(bitmap.GetImage().pixel(0, 0), qRgb(0, 0, 255));

    ASSERT_EQ(bitmap.LoadPaletteBitmap(42), 1);
    EXPECT_TRUE(bitmap.GetPalette().isEmpty());
    EXPECT_EQ(bitmap.GetImage().size(), QSize(4, 2));

    EXPECT_EQ(bitmap.LoadPaletteBitmap(43), 0);  // missing: the last picture stays
    EXPECT_EQ(bitmap.GetImage().size(), QSize(4, 2));

    // The framework's own pictures are there.
    for (uint32_t id : {3000u, 3001u, 3102u}) EXPECT_EQ(bitmap.LoadPaletteBitmap(id), 1) << id;
    EXPECT_EQ(bitmap.GetImage().size(), QSize(16, 16));
}
