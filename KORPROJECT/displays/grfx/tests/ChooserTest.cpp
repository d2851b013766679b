/*
 * Tests the dialog in which a user picks a device and one of its channels, working its real
 * controls by their ids. The fixture adds two devices whose names sort the other way round than
 * their ids, and each test builds a chooser over them. Where a test needs the modal loop, it
 * queues its clicks with WhenModal before it calls exec, and reads the chosen channel after exec
 * has returned.
 */
#include "KORPROJECT/displays/grfx/DlgChooseMeasQuant.h"
#include "KORPROJECT/displays/grfx/tests/DisplayTestSupport.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/channel/VkChnGroup.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace grfx::testing {
namespace {

class ChooserTest : public DisplayTest {
protected:
    ChooserTest()
    {
        // The base fixture has already added one device, so these two get ids 2 and 3. "A-Netz"
        // has the higher id but must come first in the box, which tells sorting by name from
        // filling in id order.
        FixtureDevice* field = devices.Add("B-Feld");
        field->AddGroup({6011, false, VkRange(0, 230), {ChannelId(400, 1)}, "B"});
        FixtureDevice* net = devices.Add("A-Netz");
        netB = net->AddGroup({6011, false, VkRange(0, 230), {ChannelId(400, 1)}, "B"});
        net->AddGroup({6011, false, VkRange(0, 230), {ChannelId(1400, 0)}, "Ereignis"});
        netA = net->AddGroup({6011, false, VkRange(0, 230), {ChannelId(400, 2)}, "a"});
        list.Add(new VkDeviceInfo{0, 2});
        list.Add(new VkDeviceInfo{0, 3});
        // No device has id 99, so this entry must not appear in the box.
        list.Add(new VkDeviceInfo{0, 99});
    }

    static std::vector<std::string> Texts(QComboBox* box)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < box->count(); ++i) texts.push_back(plat::QStringToCp1252(box->itemText(i)));
        return texts;
    }
    static std::vector<std::string> Texts(QListWidget* list)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list->count(); ++i) texts.push_back(plat::QStringToCp1252(list->item(i)->text()));
        return texts;
    }

    VkDeviceList list;
    VkChnGroup* netA;
    VkChnGroup* netB;
};

// Sorted without regard to case; unknown devices and event channels left out.
TEST_F(ChooserTest, OffersKnownDevicesAndTheirChannelsInOrder)
{
    DlgChooseMeasQuant chooser(nullptr, &devices, &list);
    auto* devicesBox = In<QComboBox>(&chooser, 1011);
    auto* channels = In<QListWidget>(&chooser, 8008);
    EXPECT_EQ(Texts(devicesBox), (std::vector<std::string>{"A-Netz", "B-Feld"}));
    EXPECT_EQ(devicesBox->currentIndex(), 0);
    EXPECT_EQ(chooser.GetDeviceId(), 3u);
    // By character code "B" would come before "a"; without regard to case "a" is first.
    EXPECT_EQ(Texts(channels), (std::vector<std::string>{"Spannung a", "Spannung B"}));
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::center rounds to whole pixels, hence the small tolerance.
    EXPECT_LE((chooser.geometry().center() - free.center()).manhattanLength(), 2) << "centred on the free area";
    devicesBox->setCurrentIndex(1);
    EXPECT_EQ(chooser.GetDeviceId(), 2u);
    EXPECT_EQ(Texts(channels), (std::vector<std::string>{"Spannung B"}));
}

TEST_F(ChooserTest, OkNeedsAChannelAndDoubleClickChoosesOne)
{
    DlgChooseMeasQuant chooser(nullptr, &devices, &list);
    WhenModal([&](QWidget* shown) {
        // Nothing is selected yet, so OK reports that in a message box and leaves the dialog open.
        In<QPushButton>(shown, IDOK)->click();
        EXPECT_TRUE(shown->isVisible());
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, "Sie m\xFCssen einen Kanal ausw\xE4hlen!");
        auto* channels = In<QListWidget>(shown, 8008);
        // visualItemRect is in viewport coordinates, so the clicks go to the viewport and not to
        // the list widget itself.
        const QRect second = channels->visualItemRect(channels->item(1));
        QTest::mouseClick(channels->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(channels->viewport(), Qt::LeftButton, {}, second.center());
    });
    ASSERT_EQ(chooser.exec(), QDialog::Accepted);
    EXPECT_EQ(chooser.GetChannel(), netB);
    EXPECT_EQ(chooser.GetDeviceId(), 3u);
}

TEST_F(ChooserTest, CancelHandsBackNoChannel)
{
    DlgChooseMeasQuant chooser(nullptr, &devices, &list);
    WhenModal([](QWidget* shown) {
        // A row is selected first, so that the null channel below comes from cancelling and not
        // from an empty selection.
        In<QListWidget>(shown, 8008)->setCurrentRow(0);
        In<QPushButton>(shown, IDCANCEL)->click();
    });
    EXPECT_EQ(chooser.exec(), QDialog::Rejected);
    EXPECT_EQ(chooser.GetChannel(), nullptr);
}

TEST_F(ChooserTest, NoKnownDeviceLeavesBothListsEmpty)
{
    VkDeviceList unknown;
    unknown.Add(new VkDeviceInfo{0, 42});
    DlgChooseMeasQuant chooser(nullptr, &devices, &unknown);
    EXPECT_EQ(In<QComboBox>(&chooser, 1011)->count(), 0);
    EXPECT_EQ(In<QListWidget>(&chooser, 8008)->count(), 0);
}

}  // namespace
}  // namespace grfx::testing
