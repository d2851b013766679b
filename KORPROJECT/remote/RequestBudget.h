#pragma once

#include <cstdint>
#include <vector>

namespace remote {

class ITirOLEDataTransferSrv;

// One bound on the memory of all requests that callers are still sending in
// parts, whatever the number of callers. A part that would pass it first
// drops the largest unfinished request, so one caller cannot get every other
// caller refused. Used on the thread of its collectors.
class RequestBudget {
public:
    // Four requests of the largest size.
    static constexpr uint64_t kMaxCollected = 16u * 1024 * 1024;

    explicit RequestBudget(uint64_t maxCollected = kMaxCollected) : m_maxCollected(maxCollected) {}
    RequestBudget(const RequestBudget&) = delete;
    RequestBudget& operator=(const RequestBudget&) = delete;

    // A collector counts from its start to its end.
    void Join(ITirOLEDataTransferSrv& collector);
    void Leave(ITirOLEDataTransferSrv& collector);
    // Room for bytes more of the collector's request: the largest requests of
    // the others are dropped until it fits. False when the collector's own
    // request is the largest then.
    bool MakeRoom(const ITirOLEDataTransferSrv& collector, uint64_t bytes);

private:
    uint64_t m_maxCollected;
    std::vector<ITirOLEDataTransferSrv*> m_collectors;
};

}  // namespace remote
