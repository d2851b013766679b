#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/timer/VkTimerDriver.h"

#include <cstdint>
#include <map>
#include <memory>

class QTimer;

// Timers as QTimers of the calling thread, which must run a Qt event loop.
// The timer service's default driver once InitVasko32Ui has run.
class ZEB_EXPORT VkQtTimerDriver : public VkTimerDriver {
public:
    VkQtTimerDriver();
    ~VkQtTimerDriver() override;

    uint32_t Start(uint32_t periodMs, Callback callback) override;
    void Stop(uint32_t timerId) override;

private:
    std::map<uint32_t, std::unique_ptr<QTimer>> m_timers;
    uint32_t m_lastId = 0;
};
