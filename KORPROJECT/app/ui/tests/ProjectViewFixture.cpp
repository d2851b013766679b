/*
 * Builds a project window for each test and takes it down again. The constructor makes the device
 * manager, then the document, then the view on that document; the helpers add nodes and devices to
 * the project and drive the view's tree and commands.
 */
#include "ProjectViewFixture.h"

#include "KORPROJECT/project/DeviceMgr.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/NvNode.h"
#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/device/KorQDevCollection.h"
#include "PLATFORM/profile/AppProfile.h"

#include <QTest>

namespace viewtest {

ProjectViewTest::ProjectViewTest()
{
    plat::SetProfileKey("Test", "KorQProjectView");
    int index = -1;
    DeviceMgr::Instance()->AddDeviceMgr(new KorQDevCollection, index);
    document = std::make_unique<CKorProjectDoc>(ui);
    view = std::make_unique<CKorProjectView>(*document);
    view->Create();
    document->OnNewDocument();
    view->resize(400, 300);
    view->show();
    // EXPECT records a window that is not exposed in time as a failure, but the constructor still
    // runs on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
}

ProjectViewTest::~ProjectViewTest()
{
    // The view was built on the document, so it goes first. Left to the members' own destruction,
    // both would outlive the two global cleanups below.
    view.reset();
    document.reset();
    DeviceMgr::Destroy();
    CKorQDevConnectionmanager::CleanUp(true);
}

NvMaster& ProjectViewTest::Master() { return *document->GetMaster(); }

NvNode& ProjectViewTest::AddNode(NvContainer& parent, const std::string& name)
{
    auto* node = new NvNode;
    node->SetName(name);
    parent.AddChild(node);
    return *node;
}

NvDevice& ProjectViewTest::AddDevice(NvContainer& parent, const std::string& name)
{
    auto* device = new NvDevice;
    device->CreateDevice(0);
    device->SetName(name);
    parent.AddChild(device);
    return *device;
}

bool ProjectViewTest::Run(uint32_t id) { return view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }

void ProjectViewTest::Select(NvComponent& component)
{
    Tree().setCurrentItem(CXTreeCtrl::ItemOf(&component));
}

QPoint ProjectViewTest::LabelPoint(NvComponent& component)
{
    const QRect label = Tree().LabelArea(CXTreeCtrl::ItemOf(&component));
    // Four pixels in from the right edge: a label from x 20 to 99 gives x 95.
    return {label.right() - 4, label.center().y()};
}

}  // namespace viewtest
