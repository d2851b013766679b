/*
 * Refuses to open or print a project file with a log line and a message box, while a save only
 * returns an error code. Closing is refused just when automation clients hold the program; with no
 * document there are no changes to ask about.
 */
#include "KORPROJECT/app/ui/app/EmptyProjectTemplate.h"

#include "KORPROJECT/app/core/AppStrings.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "WVS/log/Log.h"

namespace {

bool RefuseFile(const std::string& path)
{
    zebutil::LogMsgLn("No project document: \"%s\" not opened.", path.c_str());
    AfxMessageBox(path + "\n" + korproject::LoadString(korproject::kStrNoProjectDocument), MB_ICONEXCLAMATION);
    return false;
}

}  // namespace

bool CEmptyProjectTemplate::OpenDocumentFile(const std::string& path)
{
    return RefuseFile(path);
}

bool CEmptyProjectTemplate::PrintFile(const std::string& path)
{
    return RefuseFile(path);
}

bool CEmptyProjectTemplate::CanCloseFrame(bool clientsHold)
{
    if (!clientsHold) return true;
    AfxMessageBox(korproject::LoadString(korproject::kStrCloseRefused), MB_ICONEXCLAMATION);
    return false;
}

uint32_t CEmptyProjectTemplate::SaveAs(const std::string&)
{
    return remote::kErrWrongState;
}
