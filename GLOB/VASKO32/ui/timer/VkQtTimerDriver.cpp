/*
 * Keeps one running QTimer per id in a map; ids count up from 1, and erasing an entry deletes its
 * timer.
 */
#include "VASKO32/ui/timer/VkQtTimerDriver.h"

#include <QTimer>

VkQtTimerDriver::VkQtTimerDriver() = default;

VkQtTimerDriver::~VkQtTimerDriver() = default;

uint32_t VkQtTimerDriver::Start(uint32_t periodMs, Callback callback)
{
    const uint32_t id = ++m_lastId;
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(static_cast<int>(periodMs));
    QObject::connect(timer.get(), &QTimer::timeout,
                     [id, callback = std::move(callback)] { callback(id); });
    timer->start();
    m_timers[id] = std::move(timer);
    return id;
}

void VkQtTimerDriver::Stop(uint32_t timerId)
{
    // An unknown id changes nothing.
    m_timers.erase(timerId);
}
