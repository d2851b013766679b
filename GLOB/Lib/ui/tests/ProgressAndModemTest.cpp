// The library's progress indicator, the transfers' progress window and the
// modem settings dialog that the library's user interface installs.

#include "COMM/tapi/ModemConfigUi.h"
#include "COMM/tapi/ModemList.h"
#include "Lib/status/StatusStrings.h"
#include "Lib/transfer/TransferProgress.h"
#include "Lib/ui/dialogs/ProgressIndicator.h"
#include "Lib/ui/entry/KorQDevUi.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/sync/Thread.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "WVS/ui/progress/ProgressWnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

// The bar is looked up by its object name and must be the very object m_Progress points to, so
// code using either one moves the same bar.
TEST(ProgressIndicator, IsAHiddenCentredWindowWithItsBar)
{
    CProgressIndicator indicator(nullptr);
    EXPECT_FALSE(indicator.isVisible());
    EXPECT_EQ(indicator.windowTitle(), QString::fromUtf8("Datenübertragung"));
    EXPECT_EQ(indicator.findChild<QProgressBar*>("11013"), indicator.m_Progress);
    EXPECT_EQ(indicator.m_Progress->value(), 0);
    EXPECT_EQ(indicator.geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
    indicator.m_Progress->setRange(0, 10);
    indicator.show();
    indicator.m_Progress->setValue(5);
    EXPECT_EQ(indicator.m_Progress->value(), 5);
}

TEST(TransferProgressWindow, ComesFromTheInstalledFactoryOnTheGuiThreadOnly)
{
    // The thread has to be marked before Create is called, since the result depends on the calling
    // thread: a window here, null from the worker below.
    plat::SetGuiThread();
    InitKorQDevUi();
    std::unique_ptr<CTransferProgress> progress =
        CTransferProgress::Create(korqdev::kStrStatusCaption, korqdev::kStrStatusMessage, true);
    ASSERT_NE(progress, nullptr);
    QWidget* window = nullptr;
    // Create hands back the progress interface and not its widget, so the window is recognised
    // among the visible top-level ones by the id of its bar.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->findChild<QProgressBar*>(QString::number(CProgressWnd::kProgressBarId)) && top->isVisible())
            window = top;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Gerätestatus laden"));
    EXPECT_EQ(window->findChild<QLabel*>(QString::number(CProgressWnd::kTextId))->text(),
              QString::fromUtf8("Gerätestatus wird vom Gerät geladen."));
    // Both numbers exceed 2147483647, the largest value of the int that QProgressBar works with,
    // so they exercise the full unsigned 32-bit range of the interface.
    progress->SetRange(0, 4000000000u);
    progress->SetPos(3000000000u);
    EXPECT_FALSE(progress->IsCanceled());
    window->findChild<QPushButton*>(QString::number(CProgressWnd::kCancelButtonId))->click();
    EXPECT_TRUE(progress->IsCanceled());
    progress.reset();

    std::unique_ptr<CTransferProgress> elsewhere;
    // The join comes before the comparison, so elsewhere is complete when it is read and the
    // worker no longer touches it.
    std::thread worker([&] { elsewhere = CTransferProgress::Create(korqdev::kStrStatusCaption, 0, false); });
    worker.join();
    EXPECT_EQ(elsewhere, nullptr);
}

TEST(ModemSettings, EditOneModemsEntryOfTheKeyStore)
{
    plat::testing::TempDir dir;
    // Set before the first key is written and held for the whole test, as the writes below go to
    // HKEY_LOCAL_MACHINE.
    const plat::testing::ScopedEnv registry("ZEB_REGISTRY_DIR", dir.Path());
    InitKorQDevUi();
    comm::ModemConfigUi* ui = comm::RegisteredModemConfigUi();
    ASSERT_NE(ui, nullptr);
    const std::string key = comm::ModemKey(1);
    ASSERT_TRUE(plat::RegWriteString(HKEY_LOCAL_MACHINE, key, "Name", "Modem A"));
    ASSERT_TRUE(plat::RegWriteInt(HKEY_LOCAL_MACHINE, key, "Baudrate", 19200));

    // Cancel keeps the entry; OK writes every value.
    for (const bool confirm : {false, true}) {
        // EditModem blocks while its dialog is open, so the input is queued first and runs inside
        // the dialog's own event loop. Both rounds type the same values and differ just in the
        // button, "2" for the first and "1" for the second.
        QTimer::singleShot(0, [confirm] {
            QWidget* window = QApplication::activeModalWidget();
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->findChild<QLineEdit*>("100")->text(), "Modem A");
            EXPECT_EQ(window->findChild<QLineEdit*>("102")->text(), "19200");
            window->findChild<QLineEdit*>("101")->setText("/dev/ttyUSB0");
            window->findChild<QLineEdit*>("103")->setText("ATZ");
            window->findChild<QLineEdit*>("104")->setText("ATDT");
            window->findChild<QCheckBox*>("105")->setChecked(true);
            window->findChild<QPushButton*>(confirm ? "1" : "2")->click();
        });
        EXPECT_EQ(ui->EditModem(1, nullptr), 0u);
        std::string device;
        // The read itself must fail after the cancelled round, as Device was not there before, and
        // succeed after the confirmed one.
        EXPECT_EQ(plat::RegReadString(HKEY_LOCAL_MACHINE, key, "Device", device), confirm);
    }
    std::string text;
    int32_t number = 0;
    ASSERT_TRUE(plat::RegReadString(HKEY_LOCAL_MACHINE, key, "DialPrefix", text));
    EXPECT_EQ(text, "ATDT");
    ASSERT_TRUE(plat::RegReadInt(HKEY_LOCAL_MACHINE, key, "ISDN", number));
    EXPECT_EQ(number, 1);
    // The rate was shown as the text "19200" and is read back as an integer, so OK must write it
    // in the type it had.
    ASSERT_TRUE(plat::RegReadInt(HKEY_LOCAL_MACHINE, key, "Baudrate", number));
    EXPECT_EQ(number, 19200);
    EXPECT_EQ(ui->EditModems(nullptr), 0xC0064u);
    // The registration outlives this test's objects, so it is taken back for tests that run later
    // in the same process.
    comm::RegisterModemConfigUi(nullptr);
}
