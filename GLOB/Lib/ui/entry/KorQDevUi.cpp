/*
 * Ties the recorder's windows to the library code that asks for them, either under a design name
 * or through a single registered hook. InitKorQDevUi first sets up the thread handling, then
 * registers the page factories and the modal runner, then the dialog views and the remaining
 * hooks. The two templates turn a page or view type into the callable that is stored under its
 * design name. No window is built here; that happens when a registered callable is invoked.
 */
#include "Lib/ui/entry/KorQDevUi.h"

#include "COMM/tapi/ModemConfigUi.h"
#include "Lib/components/PageRegistry.h"
#include "Lib/conncfg/StatusLines.h"
#include "Lib/dialogs/CommParDialog.h"
#include "Lib/ui/dialogs/CommParView.h"
#include "Lib/ui/dialogs/ConnectionFrameView.h"
#include "Lib/ui/dialogs/ConnectionPageView.h"
#include "Lib/ui/dialogs/DeviceStateView.h"
#include "Lib/ui/dialogs/DialogView.h"
#include "Lib/ui/dialogs/KalibrateView.h"
#include "Lib/ui/dialogs/MeasureView.h"
#include "Lib/ui/dialogs/ModemConfigDialog.h"
#include "Lib/ui/dialogs/ProfiBusAdrView.h"
#include "Lib/ui/dialogs/ReadIdentificationView.h"
#include "Lib/ui/dialogs/SendFirmwareView.h"
#include "Lib/ui/dialogs/SendTimeView.h"
#include "Lib/ui/dialogs/StartTimeView.h"
#include "Lib/ui/dialogs/TransferProgressWnd.h"
#include "Lib/ui/pages/KorBinOutDlg.h"
#include "Lib/ui/pages/KorCfPrConDlg.h"
#include "Lib/ui/pages/KorCommonDlg.h"
#include "Lib/ui/pages/KorContinuousRecordingDlg.h"
#include "Lib/ui/pages/KorDescriptionDlg.h"
#include "Lib/ui/pages/KorDevConnectionDlg.h"
#include "Lib/ui/pages/KorDistortionRecordingDlg.h"
#include "Lib/ui/pages/KorWorkRecordingDlg.h"
#include "PLATFORM/sync/GuiWait.h"
#include "PLATFORM/sync/Thread.h"
#include "PLATFORM/ui/thread/EventLoopWait.h"
#include "PLATFORM/ui/thread/GuiThreadPost.h"
#include "VASKO32/ui/status/StatusWnd.h"


namespace {

// The lambda captures nothing, so one exists per page type and does not depend on the lifetime of
// the name. The new page goes to the caller as a raw pointer and no reference to it stays here.
template <typename Page>
void Enter(const char* design)
{
    korqdev::RegisterPage(design, [](int parent, VkCfgDataMgr* data, XCfgManager* manager) -> XCfgPage* {
        return new Page(parent, data, manager);
    });
}

// The name is matched at run time and the types at compile time, so the compiler cannot notice a
// string that belongs to another dialog. Keep both in step when adding a line.
template <typename View, typename Dialog>
void Show(const char* design)
{
    CModalDialog::SetView(design, &korqdev::ui::RunView<View, Dialog>);
}

// Status lines come from the data-transfer threads too; the window is the
// user-interface thread's.
void AppendToStatusWindow(const std::string& line)
{
    // On the user-interface thread the line is appended before the call returns. From another
    // thread the lambda takes its own copy of the text, because the caller's string may be gone
    // when the post runs.
    if (plat::IsGuiThread()) {
        StatusWnd::Instance()->Append(line);
        return;
    }
    plat::PostToGuiThread([line] { StatusWnd::Instance()->Append(line); });
}

}  // namespace

void InitKorQDevUi()
{
    plat::BindGuiThreadPosts();
    // A device job's wait on this thread keeps the windows painted.
    plat::SetGuiWaitHandler(&plat::WaitInEventLoop);
    korqdev::SetStatusLineSink(AppendToStatusWindow);
    Enter<KorCfgDeviceDlg>("KorCfgDeviceDlg");
    Enter<KorQContainerDlg>("KorQContainerDlg");
    Enter<KorCfPrConDlg>("KorCfPrConDlg");
    Enter<KorDevConnectionDlg>("KorDevConnectionDlg");
    Enter<KorBinOutDlg>("KorBinOutDlg");
    Enter<KorCommonDlg>("KorCommonDlg");
    Enter<KorWorkRecordingDlg>("KorWorkRecordingDlg");
    Enter<KorContinuousRecordingDlg>("KorContinuousRecordingDlg");
    Enter<KorDistortionRecordingDlg>("KorDistortionRecordingDlg");
    // The result is -1 for a page that is not an XCfgDlg, and also for a null page, since
    // dynamic_cast then yields null.
    korqdev::RegisterModalRunner([](XCfgPage* page) {
        auto* dialog = dynamic_cast<XCfgDlg*>(page);
        return dialog ? dialog->DoModal() : -1;
    });

    Show<KalibrateView, CKalibrateDlg>("CKalibrateDlg");
    Show<MeasureView, CMeasureDlg>("CMeasureDlg");
    Show<ReadIdentificationView, CReadIdentificationDlg>("CReadIdentificationDlg");
    Show<SendTimeView, CSendTimeDlg>("CSendTimeDlg");
    Show<StartTimeView, CStartTimeDlg>("CStartTimeDlg");
    Show<StartEndTimeView, CStartEndTimeDlg>("CStartEndTimeDlg");
    Show<ProfiBusAdrView, CProfiBusAdrDlg>("CProfiBusAdrDlg");
    Show<SendFirmwareView, CSendFirmwareDlg>("CSendFirmwareDlg");
    Show<CommParView, CCommParDialog>("CCommParDialog");
    Show<ConnectionFrameView, CConnectionFrameDlg>("CConnectionFrameDlg");
    CConnectionDlg::SetView(&ConnectionPageView::Show);
    // This view is run by hand instead of through RunView: it lives on the stack for the length of
    // exec, and each result other than Accepted counts as cancel.
    CDeviceStateDlg::SetView([](CDeviceStateDlg& dlg) {
        DeviceStateView view(dlg);
        return view.exec() == QDialog::Accepted ? CModalDialog::kIdOk : CModalDialog::kIdCancel;
    });
    CTransferProgress::SetFactory(&TransferProgressWnd::Create);
    // The registration keeps the address beyond this call, so the object must be static.
    static KorQDevModemConfigUi modemConfig;
    comm::RegisterModemConfigUi(&modemConfig);
}
