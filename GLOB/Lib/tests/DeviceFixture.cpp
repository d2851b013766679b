/*
 * Lets a test feed a device with records of its own instead of a real line. Collect puts bytes
 * into the connection's buffer and reports them, and GetMeasValMem later takes the buffer out as
 * measured-value memory. The configuration makes its connection on first use and ends it with
 * Destroy.
 */
#include "DeviceFixture.h"

#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/connection/MeasValMem.h"
#include "PLATFORM/profile/PrivateProfile.h"
#include "VASKO32/channel/VkChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace devicetest {

ConnectionManagerEnd::~ConnectionManagerEnd()
{
    CKorQDevConnectionmanager::CleanUp(true);
}

void RecordConnection::Collect(const std::string& records)
{
    {
        std::lock_guard lock(BufferLock());
        MeasValBuffer().AddTail(records.data(), static_cast<uint32_t>(records.size()));
    }
    // Reported after the lock is released, and counted in records: 24 bytes are 2.
    ReportMeasValUpdate(static_cast<DWORD>(records.size() / 12));
}

DWORD RecordConnection::GetMeasValMem(CMeasValMem** out)
{
    void* handle = nullptr;
    DWORD size = 0;
    TakeBuffer(handle, size);
    *out = new CSerialMeasValMem(handle, size);
    return 0;
}

RecordCfg::~RecordCfg()
{
    ReleaseConnection();
}

CKorQDevConnection* RecordCfg::GetConnection()
{
    // Only hides the connection; Records still reaches it.
    return withoutConnection ? nullptr : &Records();
}

RecordConnection& RecordCfg::Records()
{
    if (!m_records)
        m_records = new RecordConnection;
    return *m_records;
}

void RecordCfg::ReleaseConnection()
{
    // The check and the reset below let this run twice, as when the destructor follows an explicit
    // release.
    if (m_records)
        m_records->Destroy();
    m_records = nullptr;
}

RecordCfg& TestDevice::UseRecords()
{
    auto* cfg = new RecordCfg;
    TakeConfiguration(cfg);
    return *cfg;
}

void WriteDeviceFile(const std::string& file, const std::vector<std::pair<std::string, std::string>>& connection,
                     const std::string& start)
{
    KorDevice device;
    // The export comes first because it creates the file whose keys are then overwritten.
    ASSERT_NE(device.Export(file), 0);
    for (const auto& [key, value] : connection) {
        ASSERT_TRUE(plat::WritePrivateProfileString(CConnectionCfg::kSection, key, value, file));
    }
    if (!start.empty()) {
        ASSERT_TRUE(plat::WritePrivateProfileString("DataTransfer", "Start", start, file));
    }
}

VkChannel* ChannelOf(KorDevice& device, uint32_t id)
{
    std::vector<VkChannel*>& list = *device.GetActiveChannelList();
    const auto found = std::find_if(list.begin(), list.end(), [id](VkChannel* c) { return c->GetID() == id; });
    return found == list.end() ? nullptr : *found;
}

}  // namespace devicetest
