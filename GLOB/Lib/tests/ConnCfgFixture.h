#pragma once

// What the connection configurations' tests share: a key store and files in a
// temporary folder, a timer service the test fires, a fixed clock, recorded
// status lines and message boxes, and a device behind the seam.

#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/connection/DeviceAccess.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "VASKO32/timer/VkTimerDriver.h"
#include "VASKO32/update/RbUpdateReceiver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CKorQDevConnection;

namespace cfgtest {

// The timer of the manager's service; fires when the test says so.
class ManualTimer : public VkTimerDriver {
public:
    uint32_t Start(uint32_t periodMs, Callback callback) override;
    void Stop(uint32_t timerId) override;
    // One timer event; false when no timer runs.
    bool Fire();
    uint32_t Period();

private:
    std::mutex m_lock;
    uint32_t m_id = 0;
    uint32_t m_period = 0;
    Callback m_callback;
};

// The device as the configurations see it: counts its logins.
class FakeDevice : public CKorDeviceAccess {
public:
    FakeDevice() = default;
    ~FakeDevice() override = default;
    CKorQDevConnection* GetConnection() override { return nullptr; }
    CConnectionCfg* GetConnectionCfg() override { return nullptr; }
    uint32_t ExecuteCommand(CommCmdTp command, bool, CGlbMem*) override
    {
        if (command == cmdLogin)
            ++logins;
        return 0;
    }
    std::string GetPassword() override { return {}; }
    uint32_t MakeASCIIParams(CFile&) override { return 0; }
    uint32_t ReadASCIIParams(CFile&) override { return 0; }
    uint32_t MakeCommParams(CFile&) override { return 0; }
    uint32_t ReadCommParams(CFile&) override { return 0; }
    void DeleteChannelList() override {}
    int GetCommType() override { return 0; }
    int GetBaudrate() override { return 0; }
    void TransferEnded(uint32_t result) override
    {
        std::lock_guard guard(m_endsLock);
        m_ends.push_back(result);
    }
    // The results of the transfer runs that ended, in order.
    std::vector<uint32_t> TransferEnds()
    {
        std::lock_guard guard(m_endsLock);
        return m_ends;
    }

    std::atomic<int> logins{0};

private:
    std::mutex m_endsLock;
    std::vector<uint32_t> m_ends;
};

// Takes the measured values that a connection reports, as the device does.
class ValueReceiver : public RbUpdateReceiver {
public:
    explicit ValueReceiver(CKorQDevConnection* conn);
    ~ValueReceiver() override;
    void OnUpdateReceived(int code) override;
    size_t Values();
    // Whether at least count values came within ms.
    bool WaitForValues(size_t count, int ms);

private:
    CKorQDevConnection* m_conn;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    size_t m_values = 0;
};

// The one modem line of the process; its device is COM9.
inline constexpr const char* kModemLine = "Modem 1";
inline constexpr int kModemCom = 9;

class ConnCfgTest : public ::testing::Test {
protected:
    ConnCfgTest();
    ~ConnCfgTest() override;

    std::string File(const std::string& name) const { return dir.Path() + "/" + name; }
    void WriteFile(const std::string& name, const std::string& text) const;
    // The lines of the file's [KorPCConnection], without the header.
    std::vector<std::string> SectionOf(const std::string& file) const;
    // COM n is that device (a pseudo-terminal) from now on.
    static void MapCom(int n, const std::string& device);
    std::vector<std::string> StatusLines();
    // Configurations are deleted through the manager.
    void Delete(CConnectionCfg* cfg) { EXPECT_EQ(manager->DeleteConnectionCfg(cfg), 0u); }
    // Now, for the clock of the automatic transfer: local calendar fields.
    void SetNow(int year, int month, int day, int hour, int minute);

    plat::testing::TempDir dir;
    plat::testing::ScopedEnv registry{"ZEB_REGISTRY_DIR", dir.Path()};
    plat::testing::MessageBoxRecorder boxes;
    ManualTimer* timer = nullptr;  // the service owns it
    CKorQDevConnectionmanager* manager = nullptr;

private:
    std::mutex m_statusLock;
    std::vector<std::string> m_status;
    std::atomic<std::time_t> m_now{0};
};

}  // namespace cfgtest
