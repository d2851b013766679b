#include "Lib/ui/entry/KorQDevUi.h"

#include "Lib/components/PageRegistry.h"
#include "Lib/ui/pages/KorBinOutDlg.h"
#include "Lib/ui/pages/KorCfPrConDlg.h"
#include "Lib/ui/pages/KorCommonDlg.h"
#include "Lib/ui/pages/KorContinuousRecordingDlg.h"
#include "Lib/ui/pages/KorDescriptionDlg.h"
#include "Lib/ui/pages/KorDevConnectionDlg.h"
#include "Lib/ui/pages/KorDistortionRecordingDlg.h"
#include "Lib/ui/pages/KorWorkRecordingDlg.h"

namespace {

template <typename Page>
void Enter(const char* design)
{
    korqdev::RegisterPage(design, [](int parent, VkCfgDataMgr* data, XCfgManager* manager) -> XCfgPage* {
        return new Page(parent, data, manager);
    });
}

}  // namespace

void InitKorQDevUi()
{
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
