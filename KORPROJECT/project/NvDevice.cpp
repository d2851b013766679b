/*
 * Ties a tree node to a recorder held by a device manager: the node keeps a numeric handle and
 * looks the device up by it on each access instead of holding a pointer. The archive carries the
 * id and the parameter file but not the handle, so a newly loaded node has no device until
 * CreateDevice or ImportParameters gives it one. The id also yields the folder and file names used
 * by export, import and layout.
 */
#include "KORPROJECT/project/NvDevice.h"

#include "KORPROJECT/project/ErrorMessages.h"
#include "KORPROJECT/project/DeviceMgr.h"
#include "KORPROJECT/project/ProjectFolders.h"
#include "KORPROJECT/project/ProjectMenus.h"
#include "KORPROJECT/project/ProjectStrings.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/archive/Archive.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/files/FileException.h"
#include "VASKO32/device/VkDeviceMgr.h"

ZEB_IMPLEMENT_SERIAL(NvDevice, NvComponent, 1)

_BMPIDS NvDevice::s_bmpIds{0, 157, 0, 157, 0, 158, 0, 158};

namespace {

const struct Registrar {
    Registrar() { NvComponent::AddBitmapIds(&NvDevice::s_bmpIds); }
} registrar;

VkDeviceMgr* DeviceManager(int index)
{
    DeviceMgr* registry = DeviceMgr::Instance();
    return registry ? registry->GetDeviceMgr(index) : nullptr;
}

}  // namespace

NvDevice::~NvDevice()
{
    if (m_dwDeviceHandle == 0) return;
    if (KorDevice* device = GetDevice()) device->SetFrameAcceptedHandler({});  // it may outlive this node
    if (VkDeviceMgr* manager = DeviceManager(0)) manager->DestroyDevice(m_dwDeviceHandle);
}

_BMPIDS* NvDevice::GetImage() { return &s_bmpIds; }

int NvDevice::GetCommType()
{
    KorDevice* device = GetDevice();
    const int type = device ? device->GetCommType() : 0;
    // Any other type counts as none, just like a missing device: 4 gives 0.
    return type >= 1 && type <= 3 ? type : 0;
}

CMenu* NvDevice::CreateContextMenu() { return LoadContextMenu(kMenuDevice); }

void NvDevice::SetName(const std::string& name)
{
    NvComponent::SetName(name);
    if (KorDevice* device = GetDevice()) device->SetName(name);
}

void NvDevice::Serialize(CArchive& ar)
{
    NvComponent::Serialize(ar);
    // Both directions must keep the same order, id first, or stored projects no longer load.
    if (ar.IsStoring())
        ar << m_dwId << m_strParameterFile;
    else
        ar >> m_dwId >> m_strParameterFile;
}

uint32_t NvDevice::CreateDevice(int managerIndex)
{
    VkDeviceMgr* manager = DeviceManager(managerIndex);
    if (!manager) return 0;
    // The previous handle is overwritten without destroying its device, so ImportParameters calls
    // this only when GetDevice finds none.
    m_dwDeviceHandle = manager->CreateDevice(0);
    return m_dwDeviceHandle;
}

KorDevice* NvDevice::GetDevice() const
{
    VkDeviceMgr* manager = m_dwDeviceHandle ? DeviceManager(0) : nullptr;
    // The cast also turns a device of another type into null, so one test is enough for callers.
    return manager ? dynamic_cast<KorDevice*>(manager->GetDevice(m_dwDeviceHandle)) : nullptr;
}

std::string NvDevice::GetFolderName() const { return "DEV" + std::to_string(m_dwId); }

std::string NvDevice::GetExportPath(const std::string& projectFolder) const
{
    // Folder and file share one name: id 7 under /p gives /p/DEV7/DEV7.
    return projectFolder + "/" + GetFolderName() + "/" + GetFolderName();
}

std::string NvDevice::GetLayoutPath(const std::string& projectFolder) const
{
    return GetExportPath(projectFolder) + ".lay";
}

bool NvDevice::ExportParameters(const std::string& projectFolder, korproject::FailureOutlet outlet)
{
    const std::string folder = projectFolder + "/" + GetFolderName();
    if (const int error = nvproject::MakeFolder(folder)) {
        korproject::ReportWin32Err(outlet, error, nvproject::LoadString(nvproject::kStrSystemError) + " " + folder);
        return false;
    }
    KorDevice* device = GetDevice();
    // Export signals failure with 0; a node without a device is reported the same way.
    if (!device || device->Export(GetExportPath(projectFolder)) == 0) {
        korproject::ReportFailure(outlet, nvproject::LoadString(nvproject::kStrParametersNotSaved) + "\n" + m_strName,
                                  MB_ICONSTOP);
        return false;
    }
    return true;
}

void NvDevice::ImportParameters(const std::string& projectFolder)
{
    const std::string file = GetExportPath(projectFolder);
    if (!GetDevice() && CreateDevice(0) == 0) throw CFileException(CFileException::generic, -1, file);
    KorDevice* device = GetDevice();
    device->Import(file);
    device->SetName(m_strName);
}

std::vector<NvDevice*> CollectDevices(NvComponent& top)
{
    std::vector<NvComponent*> components;
    top.CollectByClass(&NvDevice::runtimeClass, components);
    std::vector<NvDevice*> devices;
    // The static cast rests on CollectByClass having filtered by NvDevice's runtime class.
    for (NvComponent* component : components)
        devices.push_back(static_cast<NvDevice*>(component));
    return devices;
}
