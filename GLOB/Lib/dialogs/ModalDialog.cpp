/*
 * Looks up the view registered for a dialog's class name and runs the dialog through it. One mutex
 * guards the map of views.
 */
#include "Lib/dialogs/ModalDialog.h"

#include "PLATFORM/sync/Thread.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_modalDialogViewLock;

std::map<std::string, CModalDialog::View>& Views()
{
    static std::map<std::string, CModalDialog::View> views;
    return views;
}

}  // namespace

void CModalDialog::SetView(const std::string& className, View view)
{
    std::lock_guard guard(g_modalDialogViewLock);
    if (view)
        Views()[className] = std::move(view);
    else
        Views().erase(className);
}

int CModalDialog::DoModal()
{
    // The view is copied so that it runs without the lock; it may then open another dialog or call
    // SetView without a deadlock.
    View view;
    {
        std::lock_guard guard(g_modalDialogViewLock);
        const auto found = Views().find(m_ClassName);
        if (found != Views().end())
            view = found->second;
    }
    // Tested before OnInitDialog, which in some dialogs already sends telegrams.
    if (!view || !plat::IsGuiThread())
        return kIdCancel;
    OnInitDialog();
    return view(*this) == kIdOk ? kIdOk : kIdCancel;
}
