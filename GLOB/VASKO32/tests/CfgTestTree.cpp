/*
 * Implements the test tree. Data managers create a storage with a = 10 and b = 20, check a against
 * its range and count the pages they make. Leaves write each export, send and receive to a shared
 * log and return the result set in their Behaviour. Frames sign on and off with the manager in
 * Start and End, while the factory keeps them alive.
 */
#include "CfgTestTree.h"

using namespace cfgtest;

ZEB_IMPLEMENT_SERIAL(TwoInts, VkCfgDataStorage, CRuntimeClass::kNoSchema)

namespace cfgtest {

void TwoInts::CopyFrom(VkCfgDataStorage* source)
{
    // The cast is unchecked, so source must point to a TwoInts and must not be null.
    const auto* other = static_cast<TwoInts*>(source);
    a = other->a;
    b = other->b;
}

VkCfgDataStorage* DataMgr::MakeCfgDataStorage()
{
    return m_makeStorage ? new TwoInts(10, 20) : nullptr;
}

std::unique_ptr<VkCfgDataCheck> DataMgr::CheckParams()
{
    // Both limits are allowed: 0 and 100 pass, -1 and 101 fail. Null means that the check passed.
    if (Values().a >= kMinA && Values().a <= kMaxA)
        return nullptr;
    return std::make_unique<VkCfgDataCheck>("a", GetOwner()->GetName(), "0 .. 100");
}

XCfgPage* DataMgr::MakeDialog(int)
{
    ++pagesMade;
    // The counter is raised first, so the pages get the help ids 701, 702 and so on, which tells a
    // new page from a reused one.
    return new Page(700 + pagesMade);
}

void DataMgr::Update(int mode)
{
    updates.push_back(mode);
    VkCfgDataMgr::Update(mode);
}

Leaf::Leaf(XCfgManager* manager, const std::string& name, CallLog* log, Behaviour behaviour)
    : VkCfgComp(manager), m_log(log), m_behaviour(behaviour)
{
    SetName(name);
}

int Leaf::Export(const std::string&)
{
    // Logged before the result is returned, so a leaf set to fail still shows that it was called.
    m_log->push_back(GetName() + ":export");
    return m_behaviour.exportResult;
}

VkCfgDataMgr* Leaf::MakeCfgData()
{
    return m_behaviour.makeData ? new DataMgr(this, m_behaviour.makeStorage) : nullptr;
}

int Leaf::SendCfgPar(Connection*)
{
    m_log->push_back(GetName() + ":send");
    return m_behaviour.sendResult;
}

int Leaf::ReceiveCfgPar(Connection*)
{
    m_log->push_back(GetName() + ":receive");
    return m_behaviour.receiveResult;
}

Ctr::Ctr(XCfgManager* manager, const std::string& name, bool makeData)
    : VkCfgCtr(manager), m_makeData(makeData)
{
    SetName(name);
}

VkCfgDataMgr* Ctr::MakeCfgData()
{
    return m_makeData ? new DataMgr(this, true) : nullptr;
}

void FakeFrame::Start(const std::string& startTitle)
{
    title = startTitle;
    started = true;
    manager->SetHDlg(this);
}

void FakeFrame::End()
{
    manager->SetHDlg(nullptr);
    // The manager drops its pointer here, but the object itself is not deleted, so a test can
    // still read what it recorded.
    manager->RemoveFrame(this);
}

XCfgFrame* FakeFactory::MakeFrame(XCfgManager* manager, XCfgData* root, void*)
{
    frames.push_back(std::make_unique<FakeFrame>(manager, root, false));
    // The caller gets a plain pointer; ownership stays in the frames list.
    return frames.back().get();
}

XCfgFrame* FakeFactory::MakeDeviceFrame(XCfgManager* manager, VkCfgDataMgr* root, void*)
{
    if (failDeviceFrames)
        return nullptr;
    frames.push_back(std::make_unique<FakeFrame>(manager, root, true));
    return frames.back().get();
}

}  // namespace cfgtest
