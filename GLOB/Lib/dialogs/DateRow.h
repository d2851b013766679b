#pragma once

#include "PLATFORM/Export.h"

#include <ctime>
#include <string>

// One row of date fields of a dialog: the texts of day, month, year, hour and
// minute as the user typed them.
struct ZEB_EXPORT DateRow {
    std::string day, hour, minute, month, year;

    // The local time's fields as plain decimal numbers, seconds dropped.
    void Set(std::time_t time);
    // The local time of the fields read as decimal integers (text that is not
    // a number reads as 0), seconds 0; false when they name no calendar time.
    bool Get(std::time_t& time) const;
};
