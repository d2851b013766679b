#pragma once

// A device whose configuration the test chooses, and a configuration whose
// connection holds the records the test puts in, as a transfer collects them.

#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/connection/KorQDevConnection.h"
#include "Lib/device/KorDevice.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace devicetest {

// Measured-value records of 12 bytes, at 2025-03-07 14:05:09 UTC.
inline const std::string kVoltageL1("\x90\x01\x00\x00\x80\x66\x43\x8D\x1D\xD2\x28\x23", 12);      // 400/0 230.5
inline const std::string kNoSuchChannel("\x90\x01\x03\x00\x00\x67\x43\x8D\x1D\xD2\x28\x23", 12);  // 400/3
inline const std::string kEventVoltageL2("\x78\x05\x01\x00\x40\x34\x43\x8D\x1D\xD2\x22\x24", 12);  // 1400/1 180.25

// Drops every use of the connection manager when the test's devices are
// gone, as the device manager does; first member of a fixture, so it ends last.
struct ConnectionManagerEnd {
    ConnectionManagerEnd() = default;
    ConnectionManagerEnd(const ConnectionManagerEnd&) = delete;
    ConnectionManagerEnd& operator=(const ConnectionManagerEnd&) = delete;
    ~ConnectionManagerEnd();
};

class RecordConnection : public CKorQDevConnection {
public:
    RecordConnection() = default;
    // As the serial link does: appends the records and reports them.
    void Collect(const std::string& records);
    DWORD GetMeasValMem(CMeasValMem** out) override;
};

// Starts and stops with the codes the test sets; "COM 2 / 3".
class RecordCfg : public CConnectionCfg {
public:
    RecordCfg() = default;
    ~RecordCfg() override;

    void Import(const std::string&) override {}
    int Export(const std::string& file) override
    {
        return exportWorks ? ExportConnectionKey(file, ConnTypeSerial) : 0;
    }
    CConnectionDlg* CreateDlg(void*) override { return nullptr; }
    void TakeDlgValues() override {}
    KorQConnectionTypeTp GetConnectionType() override { return ConnTypeSerial; }
    std::string GetTypeName() override { return "records"; }
    // Null while the test withholds it.
    CKorQDevConnection* GetConnection() override;
    void ReleaseConnection() override;
    std::string GetDisplayText() override { return "COM 2 / 3"; }
    DWORD StartAutoTransfer(CKorDeviceAccess*, DataTransferInfo&) override { return startResult; }
    DWORD StopAutoTransfer() override { return stopResult; }

    RecordConnection& Records();

    bool exportWorks = true;
    DWORD startResult = 0;
    DWORD stopResult = 0;
    std::atomic<bool> withoutConnection{false};

private:
    RecordConnection* m_records = nullptr;  // ended with Destroy
};

class TestDevice : public KorDevice {
public:
    TestDevice() = default;
    using KorDevice::TakeConfiguration;
    // Gives the device a RecordCfg and returns it.
    RecordCfg& UseRecords();
};

// A new device's parameter file with these keys of [KorPCConnection] (and
// of [DataTransfer] when given) set; the components keep their defaults.
void WriteDeviceFile(const std::string& file, const std::vector<std::pair<std::string, std::string>>& connection,
                     const std::string& start = {});

// A channel of the active list by id; null when there is none.
VkChannel* ChannelOf(KorDevice& device, uint32_t id);

}  // namespace devicetest
