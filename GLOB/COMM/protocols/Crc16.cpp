/*
 * Runs each byte through the register bit by bit, lowest bit first; empty input leaves the initial
 * 0.
 */
#include "COMM/protocols/Crc16.h"

namespace comm {

WORD Crc16Kermit(const BYTE* data, size_t length)
{
    WORD crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? WORD((crc >> 1) ^ 0x8408) : WORD(crc >> 1);
    }
    return crc;
}

}  // namespace comm
