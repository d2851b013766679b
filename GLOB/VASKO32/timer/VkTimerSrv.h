#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

#include <cstdint>
#include <memory>
#include <vector>

class VkTimerClient;
class VkTimerDriver;

// One periodic timer for any number of clients with different periods: it
// runs at the greatest common divisor of the periods, and each client counts
// its own elapsed time from when it was added, so a client first ticks one
// full period after it was added and no count ever wraps. Clients are owned.
// Used on the thread that runs the timer (the GUI thread); a client's Tick may
// add or remove clients, itself included.
class ZEB_EXPORT VkTimerSrv : public CObject {
    ZEB_DECLARE_CLASS(VkTimerSrv)
public:
    // With the default driver (VkTimerDriver::MakeDefault). Without one, no
    // client ever ticks, and the first client added says so in the log.
    VkTimerSrv();
    explicit VkTimerSrv(std::unique_ptr<VkTimerDriver> driver);
    ~VkTimerSrv() override;
    VkTimerSrv(const VkTimerSrv&) = delete;
    VkTimerSrv& operator=(const VkTimerSrv&) = delete;

    // Takes ownership; restarts the timer at the new tick. A client whose
    // period is 0 or less is kept but never ticks.
    void AddClient(VkTimerClient* client);
    // 1 when the client was found and deleted, else 0. The tick stays.
    int RemoveClientPtr(VkTimerClient* client);

    // One timer event; events of another timer are ignored.
    void OnTimer(uint32_t timerId);

private:
    struct Entry {
        std::unique_ptr<VkTimerClient> client;  // null once removed during a walk
        int period;
        int64_t elapsed;
    };

    void RestartTimer();

    std::unique_ptr<VkTimerDriver> m_driver;
    uint32_t m_timerId = 0;
    int m_tick = 0;  // 0 while no client takes part
    std::vector<Entry> m_clients;
    int m_walkDepth = 0;  // events being handled; removed entries wait for 0
    bool m_missingDriverLogged = false;
};
