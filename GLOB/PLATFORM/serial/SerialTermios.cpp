/*
 * Builds terminal settings from scratch, not from the line's current ones: raw mode first, then
 * the port's choices. A rate found in the table completes them; any other is left to
 * SetCustomBaud.
 */
#include "PLATFORM/serial/SerialTermios.h"

namespace plat {

namespace {

struct Rate {
    uint32_t baud;
    speed_t speed;
};

constexpr Rate kRates[] = {
    {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},     {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000}, {576000, B576000},
    {921600, B921600}, {1000000, B1000000},
};

}  // namespace

bool MakeTermios(const SerialParams& params, termios& t)
{
    t = termios{};
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    // Unexpected values are not refused: any size but 7 means 8 bits, and any parity but 0 and 1
    // means even.
    t.c_cflag |= params.dataBits == 7 ? CS7 : CS8;
    if (params.parity != 0)
        t.c_cflag |= PARENB | (params.parity == 1 ? PARODD : 0);
    if (params.stopBits == 2)
        t.c_cflag |= CSTOPB;
    if (params.hardwareHandshake)
        t.c_cflag |= CRTSCTS;
    // Breaks and bad bytes arrive marked in the data, never as signals.
    t.c_iflag &= ~(IGNBRK | BRKINT | IGNPAR | ISTRIP);
    // Must follow cfmakeraw, which clears PARMRK; without that flag ParmrkDecoder would get no
    // marks.
    t.c_iflag |= INPCK | PARMRK;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    for (const Rate& r : kRates) {
        if (r.baud == params.baud) {
            cfsetspeed(&t, r.speed);
            return true;
        }
    }
    cfsetspeed(&t, B38400);  // replaced by the arbitrary rate
    return false;
}

}  // namespace plat
