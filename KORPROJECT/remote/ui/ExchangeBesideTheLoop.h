#pragma once

#include "KORPROJECT/remote/DeviceHandlers.h"

#include <cstdint>
#include <map>
#include <memory>
#include <thread>

namespace remote {

class GuiHandOver;

// Runs remote callers' exchanges with devices, each on a thread of its own,
// while the GUI thread's own loop goes on untouched: the window stays usable
// and other callers are answered. An exchange's end comes back through the
// hand-over, so its caller is answered from the program's loop, never from a
// loop nested for it. The program is not held meanwhile: the device handlers
// make the exchange's device busy alone. GUI thread only.
class ExchangesBesideTheLoop {
public:
    // How long a stop waits for the cancelled exchanges.
    static constexpr uint32_t kStopMs = 3000;
    // How long it then waits for a thread whose caller it answered, before
    // it gives the thread up.
    static constexpr uint32_t kGiveUpMs = 1000;

    explicit ExchangesBesideTheLoop(GuiHandOver& handOver);
    // Stops what still runs.
    ~ExchangesBesideTheLoop();
    ExchangesBesideTheLoop(const ExchangesBesideTheLoop&) = delete;
    ExchangesBesideTheLoop& operator=(const ExchangesBesideTheLoop&) = delete;

    DeviceExchangeRunner Runner();

    // The program ends: the running exchanges' device jobs and their waits
    // for the device's turn are cancelled, their ends awaited within ms, and
    // every caller is answered now: with the exchange's result, or busy for
    // one that has not ended. Later exchanges are refused busy. No thread is
    // waited for longer than ms + kGiveUpMs.
    void Stop(uint32_t ms = kStopMs);
    // The end did not come (its close was refused): exchanges run again.
    void Resume() { m_stopped = false; }

private:
    struct Exchange;
    void Start(KorDevice& device, DeviceExchange work, ExchangeDone then);
    std::thread MakeThread(uint64_t id, std::shared_ptr<Exchange> exchange, DeviceExchange work);
    // On the GUI thread once the exchange's thread has ended.
    void Finish(uint64_t id);

    GuiHandOver& m_handOver;
    bool m_stopped = false;
    uint64_t m_lastId = 0;
    // Shared with each exchange's thread, which may outlive a stop that gave it up.
    std::map<uint64_t, std::shared_ptr<Exchange>> m_running;
};

}  // namespace remote
