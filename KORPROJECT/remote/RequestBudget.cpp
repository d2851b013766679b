#include "KORPROJECT/remote/RequestBudget.h"

#include "KORPROJECT/remote/TransferParts.h"

namespace remote {

void RequestBudget::Join(ITirOLEDataTransferSrv& collector)
{
    m_collectors.push_back(&collector);
}

void RequestBudget::Leave(ITirOLEDataTransferSrv& collector)
{
    std::erase(m_collectors, &collector);
}

bool RequestBudget::MakeRoom(const ITirOLEDataTransferSrv& collector, uint64_t bytes)
{
    for (;;) {
        uint64_t total = bytes;
        uint64_t largestSize = bytes;
        ITirOLEDataTransferSrv* largest = nullptr;  // none: the asking collector
        for (ITirOLEDataTransferSrv* other : m_collectors) {
            total += other->CollectedBytes();
            const uint64_t size = other->CollectedBytes() + (other == &collector ? bytes : 0);
            // On a tie the asking collector goes: its part is the one that does not fit.
            if (size > largestSize || (size == largestSize && other == &collector)) {
                largestSize = size;
                largest = other == &collector ? nullptr : other;
            }
        }
        if (total <= m_maxCollected) return true;
        if (!largest) return false;
        largest->DropCollected();
    }
}

}  // namespace remote
