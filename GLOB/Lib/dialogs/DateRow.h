#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <ctime>
#include <string>

// One row of date fields of a dialog: the texts of day, month, year, hour and
// minute as the user typed them.
struct ZEB_EXPORT DateRow {
    enum Field { kDay, kMonth, kYear, kHour, kMinute };

    std::string day, hour, minute, month, year;

    std::string& operator[](Field field);
    const std::string& operator[](Field field) const;

    // The local time's fields as plain decimal numbers, seconds dropped.
    void Set(std::time_t time);
    // The local time of the fields read as decimal integers (text that is not
    // a number reads as 0), seconds 0; false when they name no calendar time.
    bool Get(std::time_t& time) const;
    // Whether the fields name a day of the calendar with its hour and minute,
    // in a year from first to last.
    bool Valid(int firstYear, int lastYear) const;
};

// The date check of a dialog's rows: a refused date is told the user with
// the message of the dialog, but not by a check that starts while that
// message is open (the box takes the focus from a field).
class ZEB_EXPORT DateCheck {
public:
    DateCheck(int firstYear, int lastYear, uint32_t boxType)
        : m_FirstYear(firstYear), m_LastYear(lastYear), m_BoxType(boxType)
    {
    }

    bool operator()(const DateRow& row);
    // Leaving a field: checks the row as shown; when valid the field's text
    // becomes its accepted text in `accepted`.
    bool Leave(const DateRow& shown, DateRow::Field field, DateRow& accepted);
    int Depth() const { return m_Depth; }
    void Reset() { m_Depth = 0; }

private:
    int m_FirstYear, m_LastYear;
    uint32_t m_BoxType;
    int m_Depth = 0;
};

// The PC's clock as the dialogs show it: "07.03.2024 09:05:33".
ZEB_EXPORT std::string ClockText(std::time_t time);
