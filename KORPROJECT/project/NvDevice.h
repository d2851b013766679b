#pragma once

#include "KORPROJECT/project/ErrorMessages.h"
#include "KORPROJECT/project/NvComponent.h"
#include "KORPROJECT/results/DeliveryValues.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCmdUI;
class ChnReceiver;
class KorDevice;
class MeasDataFilePair;
enum CommCmdTp : uint32_t;

// The tree's node of one recorder: bound by handle to a KorDevice of device
// manager 0. Its id names its folder in the project folder ("DEV<id>") and
// the parameter export inside it ("DEV<id>/DEV<id>").
class NvDevice : public NvComponent {
    ZEB_DECLARE_CLASS(NvDevice)
public:
    NvDevice() = default;
    // Destroys the device of the handle in device manager 0.
    ~NvDevice() override;

    _BMPIDS* GetImage() override;
    // The device's communication type when it is 1, 2 or 3, else 0.
    int GetCommType() override;
    CMenu* CreateContextMenu() override;
    // Renames the device's configuration too.
    void SetName(const std::string& name) override;
    void Serialize(CArchive& ar) override;

    // Creates a device in the registered manager of that index and keeps its
    // handle; returns it (0 when there is no such manager).
    uint32_t CreateDevice(int managerIndex);
    // The device of the handle in device manager 0, or null.
    KorDevice* GetDevice() const;
    uint32_t GetDeviceHandle() const { return m_dwDeviceHandle; }
    const std::string& GetParameterFile() const { return m_strParameterFile; }
    void SetParameterFile(const std::string& path) { m_strParameterFile = path; }

    // "DEV<id>".
    std::string GetFolderName() const;
    // <project folder>/DEV<id>/DEV<id>.
    std::string GetExportPath(const std::string& projectFolder) const;
    // <project folder>/DEV<id>/DEV<id>.lay, its display layout.
    std::string GetLayoutPath(const std::string& projectFolder) const;
    // Makes the device folder (an existing one is fine) and exports the
    // parameters into it. False after reporting the failure: the folder that
    // could not be made, or string 142 with the device's name.
    bool ExportParameters(const std::string& projectFolder,
                          korproject::FailureOutlet outlet = korproject::FailureOutlet::Box);
    // Creates the device when the node has none, imports the export of the
    // device folder and names the configuration after the node. Throws
    // CFileException with the export's name when it is missing.
    void ImportParameters(const std::string& projectFolder);

    static _BMPIDS s_bmpIds;

private:
    uint32_t m_dwDeviceHandle = 0;
    std::string m_strParameterFile;  // UTF-8; a Windows path from an old project is only a default

    // Device commands and data saving
public:
    bool OnCmdMsg(uint32_t id, int code, void* extra, CCmdHandlerInfo* info) override;
    // Greys the connection item while the master's transfer runs.
    CMenu* GetContextMenu() override;
    // Opens the files of a recording in the master's data folder (mode 0, 1:
    // new, 2: appending) and switches a receiver per active channel on. False
    // when a file cannot be opened or written; nothing is switched on then.
    bool StartDataSave(int mode) override;
    // Receivers off (under the device library's delivery lock), files closed.
    void StopDataSave() override;
    // The library's command, not silent; its failure is shown under the
    // error text, its success with the success text (0: none each).
    void RunDeviceCommand(CommCmdTp code, uint32_t errorId, uint32_t successId);
    void OpenParameterFile();
    void ShowMeasuredValues();
    // The files of the running recording; null outside one.
    MeasDataFilePair* GetFilePair() const { return m_pFilePair.get(); }
    // The system's text of the failure that kept the last delivery's values
    // out of the running recording; empty when they went in.
    std::string GetStoreFailure() const;
    // Who uses the device beside the GUI thread's own code: the id of the
    // remote request's exchange that talks to it, kConnectionChange while the
    // user replaces its connection, 0 for nobody. Meanwhile its commands are
    // grey, no exchange starts on it, and nothing may remove it, a node above
    // it or its project, nor replace its connection (DeviceUse.h).
    static constexpr uint64_t kConnectionChange = ~uint64_t(0);
    void SetUse(uint64_t use) { m_use = use; }
    uint64_t Use() const { return m_use; }
    bool InUse() const { return m_use != 0; }

private:
    struct PairRelease {
        void operator()(MeasDataFilePair* pair) const;
    };

    uint64_t m_use = 0;

    bool UpdatesItem(uint32_t id) const;
    void UpdateItem(CCmdUI& item);
    bool IsTransferRunning();
    void MarkModified();
    // The box of a failed command: its text under errorId's.
    void ShowCommandFailure(uint32_t result, uint32_t errorId);
    void EditParameters();
    void ReceiveParameters();
    void SendParameters();
    void SaveParameterFile();
    void SaveParameterFileAs();
    void ExportParameterFile(const std::string& path);
    static std::string ParameterFileFilter();
    void ConfigureConnection();
    void EditTransferProperties();

    std::vector<ChnReceiver*> m_receivers;  // not owned: each goes with its channel
    std::unique_ptr<DeliveryValues> m_delivery;  // the receivers' values of one delivery
    std::unique_ptr<MeasDataFilePair, PairRelease> m_pFilePair;
};

// The devices below a component, in the order the tree shows them.
std::vector<NvDevice*> CollectDevices(NvComponent& top);
