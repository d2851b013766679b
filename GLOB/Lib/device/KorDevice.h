#pragma once

#include "Lib/conncfg/DataTransferInfo.h"
#include "Lib/connection/DeviceAccess.h"
#include "Lib/device/DeviceChannels.h"
#include "PLATFORM/Export.h"
#include "VASKO32/device/VkDevice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CCongreteCommCmdInterface;
class CDocument;
class KorQStatus;
class KorQStatusPublisher;
class RbUpdateSender;

// One recorder: the root of its configuration tree, the holder of its
// connection configuration and of the comm-command interface of that kind,
// and the receiver of its measured values. The interface always matches the
// configuration: whatever replaces the configuration rebuilds it.
class ZEB_EXPORT KorDevice : public VkDevice, public CKorDeviceAccess {
    ZEB_DECLARE_CLASS(KorDevice)
public:
    explicit KorDevice(XCfgManager* manager = nullptr);
    ~KorDevice() override;

    // Parameter file ".kqd" (appended unless the name ends in it, case-sensitive).
    // Throws CFileException (file not found) for a missing file.
    void Import(const std::string& file) override;
    // Non-zero when the configuration, the transfer timing and every component were written and saved.
    int Export(const std::string& file) override;
    VkCfgDataMgr* MakeCfgData() override;
    // The tree's dialog; the recordings may have changed the active channels.
    void Configure(const std::string& file, int show) override;
    int HasConfigData() override { return 0; }
    double GetNominalVoltage() override;
    int GetNominalFrequency() override;
    std::vector<VkChannel*>* GetActiveChannelList() override;

    void MakeCommCmdInterface();
    bool CanExecuteCommand(CommCmdTp command);
    uint32_t ExecuteCommand(CommCmdTp command, bool silent, CGlbMem* text) override;
    uint32_t Exchange(const std::function<uint32_t()>& step) override;
    // Whether a command or a transfer run talks to the device now (on any thread).
    bool ExchangeRunning() { return Turn().Held(); }
    // The program ends: the transfer's run, a command and a remote request's
    // exchange with the device end now, also while they wait for its turn,
    // and later ones are refused.
    void CancelForEnd();
    uint32_t GetLastStatus(KorQStatus** status);
    CCongreteCommCmdInterface* GetCommCmdInterface() { return m_pCommCmdInterface.get(); }

    CConnectionCfg* GetConnectionCfg() override { return m_pConnectionCfg.get(); }
    CKorQDevConnection* GetConnection() override;
    int GetCommType() override;
    // The connection frame dialog on the configuration; OK replaces it.
    void ConfigureConnection();
    // The fixed serial kind for the complete parametrisation, and back to serial.
    void SetConnectionCfgToPar();
    void SetConnectionCfgToNormal();
    // The configuration's display text; labels the device in logs.
    std::string GetDescription();

    void SetDocument(CDocument* document) { m_pDocument = document; }
    CDocument* GetDocument() const { return m_pDocument; }
    // The document's title before its first "."; "KORVEN Q" without a document.
    std::string GetDocName() const;
    std::string GetPassword() override { return m_Password; }

    void ConfigureDeviceConnection();
    int GetBaudrate() override;
    // The configuration follows the device's baud rate (a serial connection
    // is made anew at it). The connection may go, so nothing may use it
    // meanwhile: GUI thread, no exchange running.
    void FollowSentCommParams() override;

    void SetDataTransferInfo(const DataTransferInfo& info) { m_DataTransferInfo = info; }
    void GetDataTransferInfo(DataTransferInfo& info) const { info = m_DataTransferInfo; }
    // The measurement settings as the recorder reads them (no [Settings]).
    // Writes return false when the file could not be saved.
    bool MakeASCIIParams(const std::string& file);
    void ReadASCIIParams(const std::string& file);
    // The section [Settings] alone.
    bool MakeCommParams(const std::string& file);
    void ReadCommParams(const std::string& file);
    // The same on a command's file, for the commands; 0 or a result code.
    uint32_t MakeASCIIParams(CFile& file) override;
    uint32_t ReadASCIIParams(CFile& file) override;
    uint32_t MakeCommParams(CFile& file) override;
    uint32_t ReadCommParams(CFile& file) override;

    // The automatic transfer of the configuration; a receiver on the
    // connection hands every report to SetValues.
    uint32_t StartDataTransfer();
    uint32_t StopDataTransfer();
    // The end of each transfer run goes to the status publisher as its result.
    void TransferEnded(uint32_t result) override;
    // 0, or the failure that ended the last transfer run.
    uint32_t GetTransferResult() const;
    // Takes the connection's collected values into the active channels;
    // runs on the thread that reports them. Values that could not be kept
    // make the connection refuse the delivery.
    void SetValues();
    // See DeviceChannels::SetDeliveryEnd.
    void SetDeliveryEnd(std::function<uint32_t()> end) { m_Channels.SetDeliveryEnd(std::move(end)); }
    RbUpdateSender* GetStatusPublisher();
    korqdev::DeviceChannels::GroupMap* GetChannelList() { return m_Channels.GetChannelList(); }
    long GetChnCount() { return m_Channels.GetChnCount(); }
    void DeleteChannelList() override { m_Channels.DeleteChannelList(); }

    // Every component's lines in the print-out's order, under two headings.
    void GetPrintLinesPar(LinePrinter* printer);

    // The channels the recordings declare: no quantity, range 0 to 0.
    static VkChannel* NewChannel();

protected:
    void MakeActiveChannelList() { m_Channels.MakeActiveChannelList(); }
    // The device's configuration from now on (the old one is deleted); the
    // interface is rebuilt for it.
    void TakeConfiguration(CConnectionCfg* cfg);

private:
    struct ConfigurationRelease {
        void operator()(CConnectionCfg* cfg) const;
    };
    using ConfigurationPtr = std::unique_ptr<CConnectionCfg, ConfigurationRelease>;

    void ChangeConfiguration(int type);
    // The first component of that display name under the device.
    VkCfgComp* Component(uint32_t nameId);

    CDocument* m_pDocument = nullptr;
    ConfigurationPtr m_pConnectionCfg;
    std::unique_ptr<CCongreteCommCmdInterface> m_pCommCmdInterface;
    std::string m_Password;
    DataTransferInfo m_DataTransferInfo;
    std::unique_ptr<KorQStatusPublisher> m_pStatusPublisher;
    korqdev::DeviceChannels m_Channels;
};
