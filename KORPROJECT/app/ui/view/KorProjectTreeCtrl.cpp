#include "KORPROJECT/app/ui/view/KorProjectTreeCtrl.h"

#include "KORPROJECT/app/document/DocStrings.h"
#include "KORPROJECT/app/document/TreeNames.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvNode.h"
#include "PLATFORM/dialogs/MessageBox.h"

namespace {

constexpr int kDeviceManager = 0;

}  // namespace

CKorProjectTreeCtrl::CKorProjectTreeCtrl(QWidget* parent) : CXTreeCtrl(parent)
{
    OnCommand(kIdMasterNode, [this] { InsertNode(); });
    OnCommand(kIdNodeNode, [this] { InsertNode(); });
    OnCommand(kIdMasterDevice, [this] { InsertDevice(); });
    OnCommand(kIdNodeDevice, [this] { InsertDevice(); });
    OnCommand(kIdDeleteDevice, [this] { DeleteSelected(false); });
    OnCommand(kIdDeleteNode, [this] { DeleteSelected(true); });
}

void CKorProjectTreeCtrl::InsertNode()
{
    auto* parent = dynamic_cast<NvContainer*>(ComponentOf(SelectedItem()));
    if (!parent) return;
    auto* node = new NvNode;
    node->SetName(projectdoc::NewNodeName(*parent));
    parent->AddChild(node);
    UpdateTree(kInsertUnderSelection, node);
}

void CKorProjectTreeCtrl::InsertDevice()
{
    auto* parent = dynamic_cast<NvContainer*>(ComponentOf(SelectedItem()));
    if (!parent) return;
    auto* device = new NvDevice;
    const uint32_t id = device->CreateDevice(kDeviceManager);
    parent->AddChild(device);
    device->SetName(projectdoc::NewDeviceName(id));
    UpdateTree(kInsertUnderSelection, device);
}

void CKorProjectTreeCtrl::DeleteSelected(bool ask)
{
    NvComponent* component = ComponentOf(SelectedItem());
    if (!component) return;
    const std::string question = projectdoc::LoadString(projectdoc::kStrAskDeleteNode);
    if (ask && AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    DeleteComponent(component);
}
