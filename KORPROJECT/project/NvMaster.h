#pragma once

#include "KORPROJECT/project/NvRoot.h"
#include "KORPROJECT/project/TransferWatch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CGlbMem;
class KorDevice;
class VkDeviceList;
enum CommCmdTp : uint32_t;

// The root of every project: the project file with its folder, the data
// transfer of all devices and the commands given to all of them.
class NvMaster : public NvRoot {
    ZEB_DECLARE_CLASS(NvMaster)
public:
    NvMaster();

    _BMPIDS* GetImage() override;
    CMenu* CreateContextMenu() override;
    bool CanDrag() override { return false; }
    void Serialize(CArchive& ar) override;

    bool IsTransferRunning() const { return m_bTransferRunning != 0; }
    // The folder beside the document's project file (GetProjectBasePath);
    // empty while the project has no file.
    std::string GetProjectFolder() const;
    // The layout of the all-devices display, in the project folder.
    std::string GetLayoutPath() const;

    static _BMPIDS s_bmpIds;

private:
    uint8_t m_bTransferRunning = 0;

    // Data transfer and the commands given to all devices
public:
    // A device library command on one device: code, silent, parameter text.
    using DeviceCommand = std::function<uint32_t(KorDevice&, CommCmdTp, bool, CGlbMem*)>;

    bool OnCmdMsg(uint32_t id, int code, void* extra, CCmdHandlerInfo* info) override;
    // Mode 1: a new data folder, the next number in CONFIG.INI (unless the
    // folder names one); 2: the folder of the current number, files made
    // anew; 3: the same, each device appending a recording; 0 and others: no
    // data saved. The folder used comes back in `folder`. 0 and running, or
    // the device library's result; 0x70003 when a data folder or device file
    // fails, before any transfer starts; 3 while a transfer runs.
    uint32_t StartDataTransfer(int mode, std::string& folder);
    // 0x70007 without a running transfer; the library's failure keeps it running.
    uint32_t StopDataTransfer();
    // The program ends: every device's exchange (a transfer's run, a command,
    // a remote request's) ends now, and later ones are refused.
    void CancelDeviceExchangesForEnd();
    // The failure the running transfer last reported for the device node's
    // id (shown on the status line); 0 when none.
    uint32_t ReportedTransferFailure(uint32_t id) const { return m_transferWatch.ReportedFailure(id); }
    // The data folder of CONFIG.INI's count, raised by one first in mode 1;
    // the count is written back. False without a project folder, or when a
    // raised count cannot be written.
    bool GetDataFolder(std::string& folder, int mode);
    // The data folder of the running (or last) transfer that stores data.
    const std::string& GetCurrentDataFolder() const { return m_strDataFolder; }
    // One entry per device node in tree order: type 0 and the device handle.
    std::unique_ptr<VkDeviceList> BuildDeviceList();
    // The command on every device in tree order; the first one is asked
    // interactively, the others silently with the answers it left in the
    // parameter text. Without continueOnError the first failure ends it.
    // The names of the devices that failed go to failed, when given.
    uint32_t ExecuteOnAllDevices(const DeviceCommand& command, CommCmdTp code, bool continueOnError,
                                 std::vector<std::string>* failed = nullptr);
    void SetTimeOnAllDevices();
    void ShowAllMeasuredValues();

private:
    void RunOnAllDevices(CommCmdTp code, uint32_t errorText);

    std::string m_strDataFolder;
    nvproject::TransferWatch m_transferWatch;  // while the transfer runs
};
