#pragma once

#include <cstdint>

// An indicator keeps one value per slot 0..kLastValueSlot. A harmonics
// channel's slot is 120 × phase + the index of its id, so that every phase,
// order and kind (mean, minimum, maximum) has a slot of its own; any other
// channel's slot is its link id.
constexpr int kLastValueSlot = 360;

int ValueSlot(uint32_t channelId, int linkId);
