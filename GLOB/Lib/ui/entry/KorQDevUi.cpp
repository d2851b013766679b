#include "Lib/ui/entry/KorQDevUi.h"

#include "Lib/components/PageRegistry.h"
#include "Lib/conncfg/StatusLines.h"
#include "Lib/ui/pages/KorBinOutDlg.h"
#include "Lib/ui/pages/KorCfPrConDlg.h"
#include "Lib/ui/pages/KorCommonDlg.h"
#include "Lib/ui/pages/KorContinuousRecordingDlg.h"
#include "Lib/ui/pages/KorDescriptionDlg.h"
#include "Lib/ui/pages/KorDevConnectionDlg.h"
#include "Lib/ui/pages/KorDistortionRecordingDlg.h"
#include "Lib/ui/pages/KorWorkRecordingDlg.h"
#include "PLATFORM/sync/Thread.h"
#include "VASKO32/ui/status/StatusWnd.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

template <typename Page>
void Enter(const char* design)
{
    korqdev::RegisterPage(design, [](int parent, VkCfgDataMgr* data, XCfgManager* manager) -> XCfgPage* {
        return new Page(parent, data, manager);
    });
}

// Status lines come from the data-transfer threads too; the window is the
// user-interface thread's.
void AppendToStatusWindow(const std::string& line)
{
    if (plat::IsGuiThread()) {
        StatusWnd::Instance()->Append(line);
        return;
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [line] { StatusWnd::Instance()->Append(line); }, Qt::QueuedConnection);
}

}  // namespace

void InitKorQDevUi()
{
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
    korqdev::RegisterModalRunner([](XCfgPage* page) {
        auto* dialog = dynamic_cast<XCfgDlg*>(page);
        return dialog ? dialog->DoModal() : -1;
    });
}
