/*
 * Packs colours with red in the lowest byte: RGB(0x12, 0x34, 0x56) is 0x00563412.
 */
#pragma once

#include <cstdint>

// A colour as 0x00BBGGRR.
using COLORREF = uint32_t;

constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b)
{
    return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16;
}
constexpr uint8_t GetRValue(COLORREF c) { return uint8_t(c); }
// The cast drops the blue bits left above green.
constexpr uint8_t GetGValue(COLORREF c) { return uint8_t(c >> 8); }
constexpr uint8_t GetBValue(COLORREF c) { return uint8_t(c >> 16); }
