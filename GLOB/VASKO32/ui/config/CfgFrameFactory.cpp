/*
 * Connects the configuration model to its dialogs: once installed, this is XCfgManager's default
 * source of frames, a general one for a tree of nodes and a device one that checks ranges on OK.
 */
#include "VASKO32/ui/config/CfgFrameFactory.h"

#include "VASKO32/config/CfgFrame.h"
#include "VASKO32/config/XCfgManager.h"
#include "VASKO32/ui/config/VkCfgFrameDlg.h"
#include "VASKO32/ui/config/XCfgFrameDlg.h"

namespace vasko32 {
namespace {

// The model's parent windows are the widgets it was given, passed on untouched.
class CfgFrameFactory : public XCfgFrameFactory {
public:
    XCfgFrame* MakeFrame(XCfgManager* manager, XCfgData* root, void* parent) override
    {
        return new XCfgFrameDlg(manager, root, static_cast<QWidget*>(parent));
    }
    XCfgFrame* MakeDeviceFrame(XCfgManager* manager, VkCfgDataMgr* root, void* parent) override
    {
        return new VkCfgFrameDlg(manager, root, static_cast<QWidget*>(parent));
    }
};

}  // namespace

void InstallCfgFrameFactory()
{
    // Static, because the manager is handed a bare pointer to it.
    static CfgFrameFactory factory;
    XCfgManager::SetDefaultFrameFactory(&factory);
}

}  // namespace vasko32
