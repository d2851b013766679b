#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <string>

namespace comm {

// The dialogs that edit a modem's key-store entry, registered by a program
// with a user interface; owner is the opaque token of the owning window.
class ZEB_EXPORT ModemConfigUi {
public:
    virtual ~ModemConfigUi() = default;
    // Edits modem device (its key is ModemKey(device)); 0 or a result code.
    virtual DWORD EditModem(DWORD device, void* owner) = 0;
    // Edits the modem list as a whole.
    virtual DWORD EditModems(void* owner) = 0;
};

// nullptr removes the registration.
ZEB_EXPORT void RegisterModemConfigUi(ModemConfigUi* ui);
ZEB_EXPORT ModemConfigUi* RegisteredModemConfigUi();

}  // namespace comm
