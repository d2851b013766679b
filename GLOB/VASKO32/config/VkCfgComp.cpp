/*
 * Carries a component's parameter node from creation to display. Initialize builds the node with
 * its storage; Configure then hangs it under the parent component's node and may open a device
 * frame on it. Until Initialize has succeeded, Configure does nothing. Many of the virtual methods
 * give neutral defaults for derived classes to replace.
 */
#include "VASKO32/config/VkCfgComp.h"

#include "VASKO32/config/CfgFrame.h"
#include "VASKO32/config/VkCfgDataMgr.h"
#include "VASKO32/config/VkCfgDataStorage.h"
#include "VASKO32/config/XCfgManager.h"

ZEB_IMPLEMENT_DYNAMIC(VkCfgComp, CObject)

VkCfgComp::VkCfgComp(XCfgManager* manager) : m_cfgManager(manager)
{
}

VkCfgComp::~VkCfgComp()
{
    // Out of the manager's tree (and its frames) before they go.
    if (m_cfgData && m_registered && m_cfgManager)
        m_cfgManager->UnRegister(m_cfgData.get());
    m_cfgData.reset();
    // No flag tells whether this node was registered; UnRegister accepts one that is in no list
    // and returns 0.
    if (m_caliData && m_cfgManager)
        m_cfgManager->UnRegister(m_caliData.get());
    m_caliData.reset();
}

void VkCfgComp::Import(const std::string&)
{
}

int VkCfgComp::Export(const std::string&)
{
    return 1;
}

int VkCfgComp::IsComposite()
{
    return 0;
}

VkCfgComp* VkCfgComp::GetComp(const std::string& name)
{
    return name == m_name ? this : nullptr;
}

VkCfgDataMgr* VkCfgComp::MakeCfgData()
{
    return nullptr;
}

VkCfgDataMgr* VkCfgComp::GetCfgData()
{
    return m_cfgData.get();
}

// Both objects stay local until the storage exists, so a failure deletes the node and leaves the
// component uninitialised for a later attempt.
void VkCfgComp::Initialize()
{
    if (m_initialised)
        return;
    std::unique_ptr<VkCfgDataMgr> data(MakeCfgData());
    if (!data)
        return;
    std::unique_ptr<VkCfgDataStorage> storage(data->MakeCfgDataStorage());
    if (!storage)
        return;
    data->SetStorage(std::move(storage));
    m_cfgData = std::move(data);
    m_initialised = 1;
}

void VkCfgComp::Configure(const std::string& file, int show)
{
    if (!IsConfigurable() || !m_initialised || !m_cfgManager)
        return;
    if (!m_registered) {
        VkCfgDataMgr* parentData = m_parent ? m_parent->GetCfgData() : nullptr;
        m_cfgManager->RegisterDyn(m_cfgData.get(), parentData, m_name.c_str());
    }
    if (show) {
        // StartFrame hands this title to the frame, so it has to be set first.
        m_cfgManager->SetConfigFileName(file.c_str());
        XCfgFrameFactory* factory = m_cfgManager->GetFrameFactory();
        XCfgFrame* frame =
            factory ? factory->MakeDeviceFrame(m_cfgManager, m_cfgData.get(), nullptr) : nullptr;
        // The frame drops the handler when this component's data leaves it.
        if (frame)
            frame->SetAcceptedHandler([this] {
                // Looked up when OK is pressed, so a handler set after the frame opened still
                // runs.
                if (m_frameAccepted)
                    m_frameAccepted();
            });
        // Never the general frame instead: it would accept values out of range.
        m_cfgManager->StartFrame(frame);
        m_cfgManager->Expand(m_cfgData.get());
    }
    m_registered = 1;
}

int VkCfgComp::IsConfigurable()
{
    return 1;
}

// With 0 a container passes over this component in SendCfgPar and ReceiveCfgPar.
int VkCfgComp::HasConfigData()
{
    return 0;
}

int VkCfgComp::SendCfgPar(Connection*)
{
    return 1;
}

int VkCfgComp::ReceiveCfgPar(Connection*)
{
    return 1;
}

VkCfgDataMgr* VkCfgComp::MakeCaliData()
{
    return nullptr;
}

VkCfgDataMgr* VkCfgComp::GetCaliData()
{
    return m_caliData.get();
}

void VkCfgComp::Calibrate(int)
{
}

void VkCfgComp::GetPrintLines(LinePrinter*)
{
}

VkCfgComp* VkCfgComp::GetRoot()
{
    VkCfgComp* node = this;
    while (node->m_parent)
        node = node->m_parent;
    return node;
}
