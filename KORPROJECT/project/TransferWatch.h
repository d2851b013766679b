#pragma once

#include <cstdint>
#include <memory>
#include <map>
#include <string>
#include <vector>

class NvDevice;

namespace nvproject {

// Watches the devices of a running data transfer. Each transfer run ends on
// the device library's thread with a report on the device's status
// publisher; the watch takes it over to the user-interface thread, where a
// failed run is logged and shown as a status line with the device's name and
// the error text (the system's, when the disk refused the run's values),
// again for each run that fails. When the last failing
// device delivers again the line is cleared.
class TransferWatch {
public:
    TransferWatch();
    ~TransferWatch();
    TransferWatch(const TransferWatch&) = delete;
    TransferWatch& operator=(const TransferWatch&) = delete;

    // Hears the transfer runs of these devices from now on (and no others).
    void Watch(const std::vector<NvDevice*>& devices);
    // Hears no more; reports still on their way are dropped.
    void Stop();
    // The failure the device's (its component id's) last run ended with, as
    // soon as the run has reported it, before the user-interface thread hears
    // of it; 0 when it delivered or no run has ended since the watch began:
    // a run of an earlier transfer is no failure of this one.
    uint32_t ReportedFailure(uint32_t id) const;

private:
    class Listener;
    // What the user-interface thread knows; posted reports hold it weakly.
    struct Failures {
        std::map<uint32_t, uint32_t> failing;  // component id: the failure its last run ended with
        // text: the failure's words for the status line.
        void RunEnded(uint32_t id, const std::string& name, uint32_t result, const std::string& text);
    };

    std::vector<std::unique_ptr<Listener>> m_listeners;
    std::shared_ptr<Failures> m_failures;
};

}  // namespace nvproject
