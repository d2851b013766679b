/*
 * Ties the About, language and help commands to their handlers once, in the constructor. The three
 * help ids share one handler, which opens the help file at its contents, whatever the user was
 * doing.
 */
#include "KORPROJECT/app/ui/app/AppCommands.h"

#include "KORPROJECT/app/ui/dialogs/CAboutDlg.h"
#include "KORPROJECT/app/ui/dialogs/CLanguageDialog.h"
#include "PLATFORM/ui/help/Help.h"
#include "PLATFORM/ui/window/MainWindow.h"

namespace {

// The help file's contents.
constexpr uint32_t kHelpContents = 0;

void ShowAppHelp()
{
    plat::ShowHelp(plat::GetAppHelpFile(), kHelpContents);
}

}  // namespace

CAppCommands::CAppCommands()
{
    OnCommand(ID_APP_ABOUT, [] { OnAppAbout(); });
    OnCommand(kIdLanguage, [] { OnLanguage(); });
    for (uint32_t id : {ID_HELP, ID_HELP_INDEX, ID_CONTEXT_HELP}) OnCommand(id, [] { ShowAppHelp(); });
}

void CAppCommands::OnLanguage()
{
    CLanguageDialog dialog(plat::GetMainWindow());
    dialog.DoModal();
}
