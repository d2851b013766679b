/*
 * Triggers the frame's actions with a CAppCommands as application target and checks what each one
 * opens. The two dialog commands are modal, so their check is queued before the trigger and runs
 * inside the dialog's own event loop. Help is observed through a replaced handler that records the
 * file it is given.
 */
#include "KORPROJECT/app/ui/app/AppCommands.h"
#include "KORPROJECT/app/ui/dialogs/CAboutDlg.h"
#include "KORPROJECT/app/ui/dialogs/CLanguageDialog.h"
#include "KORPROJECT/app/ui/frame/MainFrame.h"
#include "KORPROJECT/app/ui/tests/DialogTestSupport.h"
#include "PLATFORM/ui/help/Help.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <vector>

namespace korproject::testing {
namespace {

using AppCommandsTest = DialogTest;

// Closes the modal dialog the command opens and says which one it was.
template <typename Dialog>
bool ClosesModal(CMainFrame& frame, uint32_t id)
{
    bool seen = false;
    // Has to be queued first: trigger returns only after the modal dialog has closed, so seen is
    // set by then.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        seen = dynamic_cast<Dialog*>(modal) != nullptr;
        // Closes a dialog of another type too, so a wrong one fails the test instead of blocking
        // it.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(IDOK);
    });
    frame.Action(id)->trigger();
    return seen;
}

TEST_F(AppCommandsTest, AboutAndLanguageRunTheirDialogsHelpShowsTheHelpFile)
{
    CMainFrame frame;
    CAppCommands app;
    frame.SetAppTarget(&app);
    EXPECT_TRUE(ClosesModal<CAboutDlg>(frame, CAppCommands::ID_APP_ABOUT));
    EXPECT_TRUE(ClosesModal<CLanguageDialog>(frame, CAppCommands::kIdLanguage));
    std::vector<std::string> files;
    plat::SetAppHelpFile("/opt/korq/KorQProjectGR.HLP");
    plat::SetHelpHandler([&](const std::string& file, uint32_t) { files.push_back(file); });
    frame.Action(CAppCommands::ID_HELP)->trigger();
    // The handler holds a reference to the local files, so it is removed before the test returns.
    plat::SetHelpHandler({});
    plat::SetAppHelpFile("");
    EXPECT_EQ(files, std::vector<std::string>{"/opt/korq/KorQProjectGR.HLP"});
}

}  // namespace
}  // namespace korproject::testing
