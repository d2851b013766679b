/*
 * Keeps the process-wide driver factory behind a mutex, so that one thread may install it while
 * another makes a driver.
 */
#include "VASKO32/timer/VkTimerDriver.h"

#include <mutex>

namespace {

// Installed at start-up, read when a service is made.
struct DefaultFactory {
    std::mutex mutex;
    VkTimerDriver::Factory factory;
};

DefaultFactory& TheDefaultFactory()
{
    static DefaultFactory instance;
    return instance;
}

}  // namespace

VkTimerDriver::~VkTimerDriver() = default;

void VkTimerDriver::SetDefaultFactory(Factory factory)
{
    DefaultFactory& defaults = TheDefaultFactory();
    std::lock_guard lock(defaults.mutex);
    defaults.factory = std::move(factory);
}

std::unique_ptr<VkTimerDriver> VkTimerDriver::MakeDefault()
{
    DefaultFactory& defaults = TheDefaultFactory();
    // The factory runs under this lock, so it must not call SetDefaultFactory or MakeDefault
    // itself: the mutex is not recursive.
    std::lock_guard lock(defaults.mutex);
    return defaults.factory ? defaults.factory() : nullptr;
}
