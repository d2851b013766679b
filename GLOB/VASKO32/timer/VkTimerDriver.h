#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <functional>
#include <memory>

// A periodic timer of the calling thread, as the timer service needs it. The
// user-interface library's driver (a QTimer on the GUI thread) becomes the
// default when the program calls InitVasko32Ui; tests drive the service by hand.
class ZEB_EXPORT VkTimerDriver {
public:
    using Callback = std::function<void(uint32_t timerId)>;
    using Factory = std::function<std::unique_ptr<VkTimerDriver>()>;

    virtual ~VkTimerDriver();

    // Calls back with the timer's id (never 0) every period, on this thread.
    virtual uint32_t Start(uint32_t periodMs, Callback callback) = 0;
    virtual void Stop(uint32_t timerId) = 0;

    // The driver of a service whose constructor is given none; null while no
    // factory is installed. An empty factory uninstalls.
    static void SetDefaultFactory(Factory factory);
    static std::unique_ptr<VkTimerDriver> MakeDefault();
};
