/*
 * Puts the tests in control of what the connection code gets from its surroundings: timer events,
 * the clock, status lines and the modem list. The constructor installs these hooks before it
 * fetches the manager, and the destructor cleans the manager up before it removes them. Measured
 * values and status lines are kept under locks, so they may arrive on another thread while the
 * test waits or reads.
 */
#include "ConnCfgFixture.h"

#include "COMM/ports/TAPIPort.h"
#include "Lib/conncfg/StatusLines.h"
#include "Lib/connection/KorQDevConnection.h"
#include "Lib/connection/MeasValMem.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/sync/Thread.h"
#include "PLATFORM/time/Clock.h"

#include <fstream>
#include <memory>

namespace cfgtest {

uint32_t ManualTimer::Start(uint32_t periodMs, Callback callback)
{
    std::lock_guard guard(m_lock);
    m_period = periodMs;
    m_callback = std::move(callback);
    return ++m_id;
}

void ManualTimer::Stop(uint32_t timerId)
{
    std::lock_guard guard(m_lock);
    // A stale id is ignored: after two starts gave 1 and 2, stopping 1 leaves timer 2 running.
    if (timerId == m_id)
        m_callback = nullptr;
}

bool ManualTimer::Fire()
{
    Callback callback;
    uint32_t id = 0;
    {
        std::lock_guard guard(m_lock);
        callback = m_callback;
        id = m_id;
    }
    // Called without the lock, so that the callback may start or stop this timer; with the lock
    // held it would wait for itself.
    if (callback)
        callback(id);
    return bool(callback);
}

uint32_t ManualTimer::Period()
{
    std::lock_guard guard(m_lock);
    return m_callback ? m_period : 0;
}

ValueReceiver::ValueReceiver(CKorQDevConnection* conn) : RbUpdateReceiver(conn->GetUpdateSender(), 0), m_conn(conn)
{
}

// Detached while the lock and the counter still exist, because OnUpdateReceived uses them.
ValueReceiver::~ValueReceiver() { Detach(); }

void ValueReceiver::OnUpdateReceived(int)
{
    CMeasValMem* taken = nullptr;
    if (m_conn->GetMeasValMem(&taken) != 0 || !taken)
        return;
    // The receiver owns the memory it was handed and frees it on leaving.
    std::unique_ptr<CMeasValMem> memory(taken);
    int index = 0;
    MeasValItemTp item;
    std::lock_guard guard(m_lock);
    while (memory->GetNextValue(index, item))
        ++m_values;
    m_arrived.notify_all();
}

bool ValueReceiver::WaitForValues(size_t count, int ms)
{
    std::unique_lock lock(m_lock);
    // The count runs from construction, so values that came before the call can satisfy it at
    // once.
    return m_arrived.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_values >= count; });
}

size_t ValueReceiver::Values()
{
    std::lock_guard guard(m_lock);
    return m_values;
}

namespace {

// The modem manager reads its list once per process: one modem, "Modem 1",
// on COM9, which a test maps to its simulated modem.
void ListTheModem()
{
    // Runs once per process, in a temporary key store of its own; later tests only check the
    // result kept here.
    static const bool listed = [] {
        plat::testing::TempDir list;
        plat::testing::ScopedEnv registry("ZEB_REGISTRY_DIR", list.Path());
        plat::RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Veltrax\\Zeb\\Modems\\0", "Name", kModemLine);
        plat::RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Veltrax\\Zeb\\Modems\\0", "Device", "COM9");
        return CTAPIPort::InitTAPIApp() == 0;
    }();
    EXPECT_TRUE(listed);
}

}  // namespace

ConnCfgTest::ConnCfgTest()
{
    ListTheModem();
    plat::SetGuiThread();
    // Set before the manager is fetched, so that a timer service created from here on gets the
    // manual timer. The service owns it, and the test keeps a plain pointer.
    VkTimerDriver::SetDefaultFactory([this] {
        auto made = std::make_unique<ManualTimer>();
        timer = made.get();
        return made;
    });
    manager = CKorQDevConnectionmanager::GetInstance();
    korqdev::SetStatusLineSink([this](const std::string& line) {
        std::lock_guard guard(m_statusLock);
        m_status.push_back(line);
    });
    SetNow(2026, 6, 1, 12, 0);
    plat::SetClock([this] { return m_now.load(); });
}

ConnCfgTest::~ConnCfgTest()
{
    // Comes first, while the hooks are still in place; they capture this fixture and must not
    // outlive it.
    CKorQDevConnectionmanager::CleanUp(true);
    VkTimerDriver::SetDefaultFactory(nullptr);
    korqdev::SetStatusLineSink(nullptr);
    plat::SetClock(nullptr);
}

void ConnCfgTest::WriteFile(const std::string& name, const std::string& text) const
{
    std::ofstream(File(name), std::ios::binary) << text;
}

std::vector<std::string> ConnCfgTest::SectionOf(const std::string& file) const
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[')
            inside = line == "[KorPCConnection]";
        else if (inside && !line.empty())
            lines.push_back(line);
    }
    return lines;
}

void ConnCfgTest::MapCom(int n, const std::string& device)
{
    ASSERT_TRUE(plat::RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Veltrax\\Zeb\\SerialPorts",
                                     "COM" + std::to_string(n), device));
}

std::vector<std::string> ConnCfgTest::StatusLines()
{
    std::lock_guard guard(m_statusLock);
    // Leaves the list empty, so the next call returns only the lines that came since.
    return std::exchange(m_status, {});
}

void ConnCfgTest::SetNow(int year, int month, int day, int hour, int minute)
{
    std::tm fields{};
    // tm counts years from 1900 and months from 0, so June 2026 becomes 126 and 5. The -1 below
    // lets mktime work out summer time itself.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_isdst = -1;
    m_now = std::mktime(&fields);
}

}  // namespace cfgtest
