/*
 * Works the port selection dialog as a user would and checks what it leaves behind: the proxy's
 * port list and the UseRedirector setting. The fixture prepares two modems and a stored selection
 * in a temporary registry folder, then opens the dialog through ChoosePorts. As that call returns
 * only when the dialog has closed, each test passes its clicks in as a function that runs inside
 * the dialog's event loop, and looks at the results afterwards.
 */
#include "KORPROJECT/remote/RedirSrvProxy.h"
#include "KORPROJECT/remote/RequestDispatcher.h"
#include "KORPROJECT/remote/ui/CChoosePortsDlg.h"
#include "KORPROJECT/remote/ui/GuiHandOver.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace remote;

namespace {

class CChoosePortsDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::SetProfileKey("Zeb", "RemoteTest");
        // Two modems in the key store, read once by the modem manager.
        const char* names[] = {"Modem A", "Modem B"};
        // The key's last element is the modem's index, 0 or 1. The order written here is the order
        // of the rows the tests expect.
        for (int k = 0; k < 2; ++k) {
            const std::string key = "SOFTWARE\\Veltrax\\Zeb\\Modems\\" + std::to_string(k);
            plat::RegWriteString(plat::Hive::LocalMachine, key, "Name", names[k]);
            plat::RegWriteString(plat::Hive::LocalMachine, key, "Device", "/dev/null");
        }
        // Only the second modem is stored as selected, so the dialog opens with the rows {false,
        // true} and a cancelled dialog leaves Modem B alone in the list.
        plat::WritePrivateProfileString("TAPI", "Device0", "Modem B", RedirSrvProxy::kProfileFile);
    }
    void TearDown() override { plat::SetProfileKey("", ""); }

    // Runs ChoosePorts; `act` works the open dialog.
    void Choose(RedirSrvProxy& proxy, const std::function<void(CChoosePortsDlg&)>& act)
    {
        // Queued before the dialog exists and run by its event loop. The references it captures
        // stay valid because ChoosePorts blocks until then.
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<CChoosePortsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
            // A function that closed the dialog itself has nothing left to do here; otherwise the
            // dialog is cancelled, or ChoosePorts would not return.
            if (dialog->isVisible())
                dialog->reject();
        });
        ChoosePorts(proxy);
    }

    static QWidget* Control(CChoosePortsDlg& dialog, int id) { return dialog.GetDlgItem(id); }

    // One entry for each row, from the top, true where the box in the first column is fully
    // checked.
    static std::vector<bool> Rows(CChoosePortsDlg& dialog)
    {
        auto* list = static_cast<QTreeWidget*>(Control(dialog, CChoosePortsDlg::kListId));
        std::vector<bool> rows;
        for (int k = 0; k < list->topLevelItemCount(); ++k)
            rows.push_back(list->topLevelItem(k)->checkState(0) == Qt::Checked);
        return rows;
    }

    // Line names in the proxy's own order, which the tests compare as well.
    static std::vector<std::string> Lines(const RedirSrvProxy& proxy)
    {
        std::vector<std::string> lines;
        for (const auto& port : proxy.PortList())
            lines.push_back(port->lineName);
        return lines;
    }

    // The folder comes first because the environment variable takes its path, and the dispatcher
    // comes before the hand-over that refers to it.
    plat::testing::TempDir registry;
    plat::testing::ScopedEnv registryDir{"ZEB_REGISTRY_DIR", registry.Path()};
    RequestDispatcher dispatcher;
    GuiHandOver handOver{dispatcher};
};

}  // namespace

TEST_F(CChoosePortsDlgTest, AllLinesAndTheStartSwitch)
{
    RedirSrvProxy proxy(handOver);
    Choose(proxy, [](CChoosePortsDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Kommunikations-Server konfigurieren"));
        EXPECT_EQ(Rows(dialog), (std::vector<bool>{false, true}));
        EXPECT_FALSE(static_cast<QCheckBox*>(Control(dialog, CChoosePortsDlg::kUseRedirectorId))->isChecked());
        static_cast<QPushButton*>(Control(dialog, CChoosePortsDlg::kAllId))->click();
        EXPECT_EQ(Rows(dialog), (std::vector<bool>{true, true}));
        static_cast<QCheckBox*>(Control(dialog, CChoosePortsDlg::kUseRedirectorId))->setChecked(true);
        static_cast<QPushButton*>(Control(dialog, CChoosePortsDlg::kOkId))->click();
    });
    EXPECT_EQ(Lines(proxy), (std::vector<std::string>{"Modem A", "Modem B"}));
    // The default of -1 tells a missing setting from a stored 0.
    EXPECT_EQ(plat::GetProfileInt("Settings", "UseRedirector", -1), 1);
}

TEST_F(CChoosePortsDlgTest, CancelKeepsTheListAndOkWithNoneEmptiesIt)
{
    // A stored 2 also shows as a ticked box. As OK writes 1 for a ticked box, a 2 that is still
    // there after Cancel proves that nothing was written.
    plat::WriteProfileInt("Settings", "UseRedirector", 2);
    RedirSrvProxy proxy(handOver);
    Choose(proxy, [](CChoosePortsDlg& dialog) {
        EXPECT_TRUE(static_cast<QCheckBox*>(Control(dialog, CChoosePortsDlg::kUseRedirectorId))->isChecked());
        static_cast<QPushButton*>(Control(dialog, CChoosePortsDlg::kNoneId))->click();
        static_cast<QPushButton*>(Control(dialog, CChoosePortsDlg::kCancelId))->click();
    });
    EXPECT_EQ(Lines(proxy), (std::vector<std::string>{"Modem B"}));
    EXPECT_EQ(plat::GetProfileInt("Settings", "UseRedirector", -1), 2);

    // The same proxy again, still holding Modem B, so an empty list afterwards comes from this OK.
    Choose(proxy, [](CChoosePortsDlg& dialog) {
        static_cast<QPushButton*>(Control(dialog, CChoosePortsDlg::kNoneId))->click();
        static_cast<QCheckBox*>(Control(dialog, CChoosePortsDlg::kUseRedirectorId))->setChecked(false);
        static_cast<QPushButton*>(Control(dialog, CChoosePortsDlg::kOkId))->click();
    });
    EXPECT_TRUE(Lines(proxy).empty());
    EXPECT_EQ(plat::GetProfileInt("Settings", "UseRedirector", -1), 0);
}
