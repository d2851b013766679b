#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

// A client of the timer service, called back every period.
class ZEB_EXPORT VkTimerClient : public CObject {
    ZEB_DECLARE_CLASS(VkTimerClient)
public:
    ~VkTimerClient() override = default;

    // The period in milliseconds; read once, when the client is added.
    virtual int GetInterval() = 0;
    virtual void Tick() = 0;

protected:
    VkTimerClient() = default;
};
