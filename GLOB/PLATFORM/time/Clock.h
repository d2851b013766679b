#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/time/Civil.h"

#include <ctime>
#include <functional>

// The current time, replaceable so that tests can fix "now".
namespace plat {

// The system's time(), or the replacement's answer.
ZEB_EXPORT std::time_t Now();

// Replaces the source of Now() for the whole process; an empty function
// restores the system's clock.
ZEB_EXPORT void SetClock(std::function<std::time_t()> clock);

// The local calendar fields of a time (localtime_r); seconds since the epoch as
// they are when the system cannot convert.
ZEB_EXPORT CivilTime LocalCivil(std::time_t time);

}  // namespace plat
