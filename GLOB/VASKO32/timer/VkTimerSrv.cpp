/*
 * Shares one driver timer among clients with different periods. AddClient narrows the tick to the
 * common divisor and restarts the timer; each event then reaches OnTimer, which adds the tick to
 * the count of each client taking part and calls those whose period is full. Removal during such a
 * walk only empties the entry, and the outermost walk erases it, so the indexes stay valid.
 */
#include "VASKO32/timer/VkTimerSrv.h"

#include "VASKO32/log/Log.h"
#include "VASKO32/timer/VkTimerClient.h"
#include "VASKO32/timer/VkTimerDriver.h"

#include <algorithm>
#include <numeric>

ZEB_IMPLEMENT_DYNAMIC(VkTimerSrv, CObject)

VkTimerSrv::VkTimerSrv() : VkTimerSrv(VkTimerDriver::MakeDefault())
{
}

VkTimerSrv::VkTimerSrv(std::unique_ptr<VkTimerDriver> driver) : m_driver(std::move(driver))
{
}

VkTimerSrv::~VkTimerSrv()
{
    // Stopped first, because the driver's callback captures this service.
    if (m_timerId != 0)
        m_driver->Stop(m_timerId);
    m_clients.clear();
}

void VkTimerSrv::AddClient(VkTimerClient* client)
{
    const int period = client->GetInterval();
    m_clients.push_back({std::unique_ptr<VkTimerClient>(client), period, 0});
    if (period <= 0) {
        vasko32::LogMsgLn("VkTimerSrv::AddClient - interval %d: the client never ticks", period);
        return;
    }
    // Periods of 200 and 500 give a tick of 100, so the second client ticks on every fifth event.
    m_tick = m_tick == 0 ? period : std::gcd(m_tick, period);
    RestartTimer();
}

void VkTimerSrv::RestartTimer()
{
    if (!m_driver) {
        if (!m_missingDriverLogged)
            vasko32::LogMsgLn("VkTimerSrv::AddClient - no timer driver: no client will tick");
        m_missingDriverLogged = true;
        return;
    }
    if (m_timerId != 0)
        m_driver->Stop(m_timerId);
    m_timerId = m_driver->Start(static_cast<uint32_t>(m_tick),
                                [this](uint32_t timerId) { OnTimer(timerId); });
}

int VkTimerSrv::RemoveClientPtr(VkTimerClient* client)
{
    if (!client)
        return 0;
    const auto entry = std::find_if(m_clients.begin(), m_clients.end(),
                                    [client](const Entry& e) { return e.client.get() == client; });
    if (entry == m_clients.end())
        return 0;
    if (m_walkDepth > 0)
        entry->client.reset();  // the walk drops the entry
    else
        m_clients.erase(entry);
    return 1;
}

void VkTimerSrv::OnTimer(uint32_t timerId)
{
    // An id from before a restart no longer matches and is dropped.
    if (timerId == 0 || timerId != m_timerId)
        return;
    ++m_walkDepth;  // a Tick may run a nested event loop that brings more events
    // Clients added by a Tick start counting with the next event.
    const size_t count = m_clients.size();
    for (size_t i = 0; i < count; ++i) {
        // Fetched by index each round, since an AddClient inside a Tick may move the entries.
        Entry& entry = m_clients[i];
        if (!entry.client || entry.period <= 0)
            continue;
        entry.elapsed += m_tick;
        if (entry.elapsed >= entry.period) {
            entry.elapsed -= entry.period;
            entry.client->Tick();  // may add clients: entry is not used after this
        }
    }
    if (--m_walkDepth == 0)
        std::erase_if(m_clients, [](const Entry& e) { return !e.client; });
}
