#pragma once

#include "VASKO32/update/RbUpdateReceiver.h"

#include <mutex>

class DeliveryValues;
class MeasDataFilePair;
class VkChannel;

// Writes the values of one channel into a device's measurement data files
// while the device's data saving is on. It goes when the channel goes.
//
// Values arrive on the device's receiving thread. Appends of all receivers of
// one pair are serialised by the device library's value lock; the receiver's
// own lock keeps a switch-off from crossing a value being written, so the pair
// may be closed once SetDataSave(FALSE) has returned.
class ChnReceiver : public RbUpdateReceiver {
public:
    explicit ChnReceiver(VkChannel* channel);
    ~ChnReceiver() override;

    // On: stores the pair and appends the channel record at once; each value
    // then goes to the delivery's values when given, else to the pair at once.
    // Off: stores the pair as given (callers pass none) and writes nothing more.
    void SetDataSave(int on, MeasDataFilePair* pair, DeliveryValues* delivery = nullptr);

    void OnUpdateReceived(int code) override;
    using RbUpdateReceiver::OnUpdateReceived;

private:
    // One value record of the channel's last value, built on the stack.
    void WriteValue();

    VkChannel* m_channel;
    int m_dataSave = 0;
    MeasDataFilePair* m_pair = nullptr;
    DeliveryValues* m_delivery = nullptr;
    std::mutex m_mutex;  // guards the flag, the pair and the delivery's values
};
