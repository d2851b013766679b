#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/serial/SerialLine.h"

#include <termios.h>

namespace plat {

// The raw termios of a port's settings: marks for breaks and line errors,
// reads that return at once. False when the rate is not a standard one (the
// line then sets it apart with SetCustomBaud).
ZEB_EXPORT bool MakeTermios(const SerialParams& params, termios& t);

// Sets any rate through the kernel's arbitrary-rate interface.
int SetCustomBaud(int fd, uint32_t baud);

}  // namespace plat
