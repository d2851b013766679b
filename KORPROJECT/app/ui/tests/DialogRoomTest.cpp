#include "KORPROJECT/app/ui/app/KorProjectApp.h"
#include "KORPROJECT/app/ui/dialogs/CSendTimeDlg.h"
#include "KORPROJECT/app/ui/dialogs/DlgCycleTime.h"
#include "KORPROJECT/app/ui/dialogs/DlgDataTransfer.h"
#include "KORPROJECT/app/ui/dialogs/DlgStartEnd.h"
#include "KORPROJECT/app/ui/frame/MainFrame.h"
#include "KORPROJECT/remote/ui/tests/DBusTestSupport.h"
#include "Lib/ui/tests/ControlRoom.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/ui/window/TitleRoom.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Each control of the shown dialog gets the size it needs at least and shows
// its texts whole, and the dialog is wide enough for its title.
void ExpectShownWhole(QDialog& dialog)
{
    QApplication::processEvents();
    const std::string name = dialog.windowTitle().toStdString();
    EXPECT_GE(dialog.width(), plat::TitleBarWidth(&dialog)) << name;
    for (QWidget* control : roomtest::VisibleControls(&dialog)) {
        const std::string where = name + ": " + roomtest::Describe(control).toStdString();
        const QSize least = control->minimumSizeHint();
        EXPECT_GE(control->width(), least.width()) << where;
        EXPECT_GE(control->height(), least.height()) << where;
        EXPECT_EQ(roomtest::CutText(control).toStdString(), "") << where;
    }
}

// The program started as at a first start (an empty profile) with two modems
// in the key store; its menus open the dialogs.
class DialogRoomTest : public plat::testing::TempDirTest {
protected:
    void SetUp() override
    {
        plat::SetProfileKey("VELTRAX", "TALMIR Q Manager");
        for (int k = 0; k < 2; ++k) {
            const std::string key = "SOFTWARE\\Veltrax\\Zeb\\Modems\\" + std::to_string(k);
            plat::RegWriteString(plat::Hive::LocalMachine, key, "Name", "Standardmodem " + std::to_string(k + 1));
            plat::RegWriteString(plat::Hive::LocalMachine, key, "Device", "/dev/null");
        }
        CKorProjectApp::Options options;
        options.busAddress = bus.Address();
        int argc = 0;
        app = std::make_unique<CKorProjectApp>(argc, nullptr, std::move(options));
        ASSERT_TRUE(app->InitInstance());
    }
    void TearDown() override
    {
        if (!app) return;
        app->Frame()->close();
        app->ExitInstance();
    }

    // Runs the menu command; `look` sees the dialog it opened, which is then closed.
    void OpenFromMenu(uint32_t command, const std::function<void(QDialog&)>& look)
    {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            opened = dialog != nullptr;
            if (!dialog) return;
            look(*dialog);
            dialog->done(QDialog::Rejected);
        });
        app->Frame()->Action(command)->trigger();
        EXPECT_TRUE(opened) << command;
    }

    plat::testing::ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.Path()};
    plat::testing::ScopedEnv runtime{"XDG_RUNTIME_DIR", tmp.Path()};
    plat::testing::MessageBoxRecorder boxes;
    remotetest::PrivateBus bus;
    std::unique_ptr<CKorProjectApp> app;
};

}  // namespace

TEST_F(DialogRoomTest, TheMenusDialogsShowTheirTextsWholeAndTheirLists)
{
    OpenFromMenu(CKorProjectApp::kIdLanguage, [](QDialog& dialog) {
        ExpectShownWhole(dialog);
        // German is built in: a first start offers it at least.
        auto* languages = dialog.findChild<QComboBox*>("1014");
        ASSERT_NE(languages, nullptr);
        ASSERT_GE(languages->count(), 1);
        EXPECT_EQ(languages->itemText(0).toStdString(), "Deutsch");
    });
    OpenFromMenu(CKorProjectApp::ID_APP_ABOUT, ExpectShownWhole);
    OpenFromMenu(CKorProjectApp::kIdConfigureCommServer, [](QDialog& dialog) {
        ExpectShownWhole(dialog);
        auto* lines = dialog.findChild<QTreeWidget*>("1002");
        ASSERT_NE(lines, nullptr);
        ASSERT_EQ(lines->topLevelItemCount(), 2);
        EXPECT_EQ(lines->topLevelItem(1)->text(0).toStdString(), "Standardmodem 2");
    });
}

// The dialogs of the project's commands, as those commands open them.
TEST_F(DialogRoomTest, TheCommandsDialogsShowTheirTextsWhole)
{
    DlgCycleTime cycle(0, app->Frame());
    DlgDataTransfer transfer(app->Frame());
    DlgStartEnd period(app->Frame());
    CSendTimeDlg clock(app->Frame());
    for (CModalDialog* dialog : std::initializer_list<CModalDialog*>{&cycle, &transfer, &period, &clock}) {
        dialog->OnInitDialog();
        dialog->show();
        ExpectShownWhole(*dialog);
        dialog->hide();
    }
}
