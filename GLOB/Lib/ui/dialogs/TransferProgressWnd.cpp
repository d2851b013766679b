/*
 * Shows a transfer's progress by forwarding the CTransferProgress calls to a CProgressWnd, with
 * texts loaded by resource id. The window turns modal in the constructor, before range and
 * position are set. Create gives null off the user-interface thread, so its callers must cope
 * without a window.
 */
#include "Lib/ui/dialogs/TransferProgressWnd.h"

#include "Lib/entry/Resources.h"
#include "Lib/status/StatusStrings.h"
#include "PLATFORM/sync/Thread.h"
#include "WVS/ui/progress/ProgressWnd.h"

#include <climits>

using korqdev::LoadResString;

namespace {

// The bar counts in int; a larger value stops at its end.
int BarValue(uint32_t value) { return int(value > uint32_t(INT_MAX) ? INT_MAX : value); }

}  // namespace

TransferProgressWnd::TransferProgressWnd(uint32_t caption, uint32_t message, bool withCancel)
{
    const std::string title = LoadResString(caption);
    // Without cancelling, both the button flag and its string id are 0.
    m_Wnd = std::make_unique<CProgressWnd>(nullptr, title.c_str(), 1, 0, withCancel ? 1 : 0,
                                           withCancel ? korqdev::kStrCancel : 0);
    m_Wnd->GoModal(title.c_str(), 1);
    // Passed as an argument to "%s", so a percent sign in the message is not read as a format.
    m_Wnd->SetText("%s", LoadResString(message).c_str());
}

TransferProgressWnd::~TransferProgressWnd() = default;

// Both ends are limited alike: 3000000000 becomes 2147483647 instead of a negative number.
void TransferProgressWnd::SetRange(uint32_t low, uint32_t high) { m_Wnd->SetRange(BarValue(low), BarValue(high)); }
void TransferProgressWnd::SetPos(uint32_t pos) { m_Wnd->SetPos(BarValue(pos)); }
bool TransferProgressWnd::IsCanceled() { return m_Wnd->IsCanceled() != 0; }

std::unique_ptr<CTransferProgress> TransferProgressWnd::Create(uint32_t caption, uint32_t message, bool withCancel)
{
    // Qt allows widgets only on the thread of the user interface.
    if (!plat::IsGuiThread())
        return nullptr;
    return std::make_unique<TransferProgressWnd>(caption, message, withCancel);
}
