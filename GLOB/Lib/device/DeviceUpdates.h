#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/update/RbUpdateReceiver.h"
#include "VASKO32/update/RbUpdateSender.h"

class KorDevice;

// Hands every report of a connection's sender to its device's SetValues; it
// goes with the sender.
class ZEB_EXPORT MeasValReceiver : public RbUpdateReceiver {
public:
    MeasValReceiver(KorDevice* device, RbUpdateSender* sender);
    ~MeasValReceiver() override;

    void OnUpdateReceived(int code) override;

private:
    KorDevice* m_pDevice;
};

// The device's status sender, for the main program's receivers: the device
// reports on it the result of each automatic transfer run (0 or its failure).
class ZEB_EXPORT KorQStatusPublisher : public RbUpdateSender {
public:
    explicit KorQStatusPublisher(KorDevice* device);
    ~KorQStatusPublisher() override;
};
