/*
 * Builds and tears down the surroundings of one document test. The constructor sets the profile
 * key, makes pauses return at once and registers the device collection before it creates the
 * document; the destructor takes the document down first and the registry after it. The Add
 * helpers put a named component under its parent and return a reference that is good only while
 * the tree keeps it.
 */
#include "DocumentFixture.h"

#include "KORPROJECT/project/DeviceMgr.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvNode.h"
#include "KORPROJECT/project/TransferTiming.h"
#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "PLATFORM/profile/AppProfile.h"

namespace doctest {
namespace {

class SilentProgress : public MeasDataProgress {
public:
    void SetRange(int, int) override {}
    void SetStep(int) override {}
    void SetTitle(const std::string&) override {}
    void Show() override {}
    void Hide() override {}
    void StepIt() override {}
};

}  // namespace

std::unique_ptr<MeasDataProgress> FakeMeasDataUi::CreateProgress() { return std::make_unique<SilentProgress>(); }

DocumentTest::DocumentTest()
{
    plat::SetProfileKey("Test", "KorQProjectDoc");
    nvproject::SetPause([](uint32_t) {});
    devices = new ReportingCollection;
    int index = -1;
    DeviceMgr::Instance()->AddDeviceMgr(devices, index);
    // The optional lets the document start after the registry is filled and end, by reset, before
    // the registry is destroyed.
    document.emplace(ui);
}

DocumentTest::~DocumentTest()
{
    document.reset();  // its devices before the registry
    DeviceMgr::Destroy();
    CKorQDevConnectionmanager::CleanUp(true);
    nvproject::SetPause({});
}

NvDevice& DocumentTest::AddDevice(NvContainer& parent, const std::string& name)
{
    auto* device = new NvDevice;
    device->CreateDevice(0);
    device->SetName(name);
    parent.AddChild(device);
    return *device;
}

NvNode& DocumentTest::AddNode(NvContainer& parent, const std::string& name)
{
    auto* node = new NvNode;
    node->SetName(name);
    parent.AddChild(node);
    return *node;
}

std::vector<std::string> DocumentTest::BoxTexts() const
{
    std::vector<std::string> texts;
    for (const auto& box : boxes.Boxes()) texts.push_back(box.text);
    return texts;
}

}  // namespace doctest
