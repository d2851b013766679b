/*
 * Creates or reopens the demo project and points its serial port at a terminal. Prepare loads the
 * project file when there is one; otherwise it builds a master with one device, switches that to a
 * serial connection, saves it and writes the display layout. Both ways end in writing the
 * parameter text from the device in memory. A DemoDocument owns the tree meanwhile and is what
 * ProjectFile saves from. MapCom1 is independent of this and only writes the port's entry in the
 * key store.
 */
#include "KORPROJECT/tools/korq-demo/DemoProject.h"

#include "COMM/ports/SysSerialPort.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/ProjectDocument.h"
#include "KORPROJECT/project/ProjectFile.h"
#include "KORPROJECT/project/ProjectFolders.h"
#include "KORPROJECT/tools/korq-demo/DemoLayout.h"
#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/conncfg/SerialConnectionCfg.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/profile/KeyStore.h"
#include "VASKO32/ini/TypedIni.h"

#include <exception>
#include <filesystem>
#include <memory>

namespace korqdemo {
namespace {

// The project as ProjectFile sees it; the tree is its own.
class DemoDocument : public ProjectDocument {
public:
    explicit DemoDocument(std::string path) : m_path(std::move(path)) {}

    void SetModifiedFlag(bool modified) override { m_modified = modified; }
    bool IsModified() const override { return m_modified; }
    // True even before the first save, when the path has no file yet.
    bool IsStored() const override { return true; }
    std::string GetPathName() const override { return m_path; }
    void UpdateAllViews() override {}
    NvMaster* GetMaster() override { return m_master.get(); }

    // Takes the tree over and gives it a pointer back to this document, so the document must stay
    // in place while the tree is in use.
    void Own(std::unique_ptr<NvMaster> master)
    {
        m_master = std::move(master);
        m_master->SetDocument(this);
    }

private:
    std::string m_path;
    bool m_modified = false;
    std::unique_ptr<NvMaster> m_master;
};

// The first device in the order of collection, or null when the project has none. The cast relies
// on CollectByClass having picked by NvDevice's class.
NvDevice* FirstDevice(NvMaster& master)
{
    std::vector<NvComponent*> devices;
    master.CollectByClass(&NvDevice::runtimeClass, devices);
    return devices.empty() ? nullptr : static_cast<NvDevice*>(devices.front());
}

// A new device has no connection: it becomes a serial one through its
// parameter file, which is how the library makes one, then gets its line.
bool ConnectOnCom1(NvDevice& node, const std::string& projectFolder, std::string& error)
{
    KorDevice* device = node.GetDevice();
    const std::string file = node.GetExportPath(projectFolder);
    const std::string parameters = file + ".kqd";
    // The order counts: both folders must exist before the export, and the export must come before
    // the connection type is set, as that changes one key in the exported file. MakeFolder returns
    // true on failure. For the first device the file is "Demo/DEV1/DEV1.kqd".
    if (nvproject::MakeFolder(projectFolder) || nvproject::MakeFolder(projectFolder + "/" + node.GetFolderName()) ||
        !device->Export(file) ||
        !IniExport(parameters.c_str(), CConnectionCfg::kSection, "Connection", int32_t(ConnTypeSerial))) {
        error = "cannot write " + parameters;
        return false;
    }
    device->Import(file);
    // Asked for only after the import, which reads the changed type back; the cast then tells
    // whether the device took it.
    auto* serial = dynamic_cast<CSerialConnectionCfg*>(device->GetConnectionCfg());
    if (!serial) {
        error = "the device did not take a serial connection";
        return false;
    }
    // These values are set in memory only. The parameter file exported above does not have them,
    // so it is Prepare's later save that keeps them.
    serial->Settings().PortNr = kPort;
    serial->Settings().Baudrate = kBaudrate;
    serial->SetAddress(kAddress);
    return true;
}

// Needs a registered device manager: a zero from CreateDevice is reported as a missing one. The
// device must exist before ConnectOnCom1 can export it.
std::unique_ptr<NvMaster> NewProject(const std::string& projectFolder, std::string& error)
{
    auto master = std::make_unique<NvMaster>();
    master->SetName("Master");
    auto* node = new NvDevice;
    master->AddChild(node);
    // The library's own transfer settings of a new device stay: the start
    // is now, so the first fetch is due at once.
    if (node->CreateDevice(0) == 0) {
        error = "no device manager";
        return nullptr;
    }
    node->SetName(kDeviceName);
    if (!ConnectOnCom1(*node, projectFolder, error)) return nullptr;
    return master;
}

}  // namespace

bool Prepare(const std::string& folder, std::string& error)
{
    if (nvproject::MakeFolder(folder)) {
        error = "cannot make the folder " + folder;
        return false;
    }
    const std::string projectPath = folder + "/" + kProjectFile;
    DemoDocument document(projectPath);
    const std::string projectFolder = document.GetProjectBasePath();
    std::error_code missing;
    // Decided once, before anything is saved: after the save the file would exist in both cases
    // and the layout would be skipped. A path that cannot be examined counts as missing.
    const bool exists = std::filesystem::exists(projectPath, missing);
    try {
        document.Own(exists ? ProjectFile::Load(projectPath) : NewProject(projectFolder, error));
    } catch (const std::exception& failure) {
        // Load's exception text alone need not tell which file it is about, so the path goes in
        // front.
        error = projectPath + ": " + failure.what();
        return false;
    }
    NvDevice* node = document.GetMaster() ? FirstDevice(*document.GetMaster()) : nullptr;
    KorDevice* device = node ? node->GetDevice() : nullptr;
    if (!device) {
        if (error.empty()) error = projectPath + " has no device";
        return false;
    }
    if (!exists) {
        if (!ProjectFile::Save(document, projectPath)) {
            error = "cannot save " + projectPath;
            return false;
        }
        // Only a new project gets a layout; it lies beside the device's other files, here
        // "Demo/DEV1/DEV1.lay".
        const std::string layout = node->GetExportPath(projectFolder) + ".lay";
        if (!WriteLayout(*device, node->GetDeviceHandle(), layout, error)) return false;
    }
    // Written on every successful run, so the text follows whatever settings an existing project
    // has now.
    const std::string text = folder + "/" + kParameterText;
    if (!device->MakeASCIIParams(text)) {
        error = "cannot write " + text;
        return false;
    }
    return true;
}

bool MapCom1(const std::string& terminal, std::string& error)
{
    // The entry's name is built from kPort, the same number ConnectOnCom1 gives the device, so the
    // two cannot drift apart.
    if (!plat::RegWriteString(HKEY_LOCAL_MACHINE, CSysSerialPort::kSerialPortsKey, "COM" + std::to_string(kPort),
                              terminal)) {
        error = "cannot write the key store";
        return false;
    }
    return true;
}

}  // namespace korqdemo
