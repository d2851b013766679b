#pragma once

#include "COMM/core/CommTypes.h"
#include "COMM/tapi/ModemWaits.h"
#include "FakeSerialLine.h"

#include <memory>
#include <string>

namespace commtest {

// Writes modem index's entry in the key store (ZEB_REGISTRY_DIR points at
// the test's folder); empty texts and an ISDN value below 0 are left out.
void WriteModemKeys(DWORD index, const std::string& name, const std::string& device,
                    const std::string& initString = "", int isdn = -1);

// Lowers the modem waits for one test and restores them.
class LoweredModemWaits {
public:
    explicit LoweredModemWaits(DWORD dialMs = 5000);
    ~LoweredModemWaits();

private:
    DWORD m_saved[7];
};

// A serial line that forwards to a fake the test keeps, so that the fake
// outlives the manager's line record.
std::unique_ptr<plat::SerialLine> ForwardTo(std::shared_ptr<FakeSerialLine> fake);

}  // namespace commtest
