/*
 * Runs a three-state machine over the bytes: 0 is plain data, 1 follows an FF, 2 awaits the marked
 * byte.
 */
#include "PLATFORM/serial/SerialLine.h"

namespace plat {

namespace {
constexpr uint8_t kMark = 0xFF;
}

size_t ParmrkDecoder::Decode(const uint8_t* in, size_t n, uint8_t* out, uint32_t& errors, bool parityOn)
{
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = in[i];
        switch (m_state) {
        case 0:
            if (b == kMark)
                m_state = 1;
            else
                out[count++] = b;
            break;
        case 1:
            if (b == kMark) {
                out[count++] = kMark;
                m_state = 0;
            } else {
                m_state = 2;  // FF 00: the marked byte follows
            }
            break;
        // The marked byte is dropped and only its error bit kept: 41 FF FF FF 00 00 yields 41 FF
        // and a break.
        default:
            if (b == 0)
                errors |= kCommBreak;
            else
                errors |= parityOn ? kCommRxParity : kCommFrame;
            m_state = 0;
            break;
        }
    }
    return count;
}

}  // namespace plat
