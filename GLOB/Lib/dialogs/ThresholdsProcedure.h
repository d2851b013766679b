#pragma once

#include "PLATFORM/Export.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The entry of up to five trigger thresholds of one location of an event
// recording, each in its own unit prefix: what the thresholds dialog does
// apart from its controls.
namespace korqdev {

class ZEB_EXPORT ThresholdsProcedure {
public:
    static constexpr int kRows = 5;

    struct Unit {
        std::string text;  // "V", "kV", ...
        double factor;     // 1, 1000, 1000000
    };

    // Set by the caller before the dialog opens.
    int quantity = 0;  // the event recording's type, 16 to 26
    double minimum = 0;
    double maximum = 0;  // base units
    std::string location;
    int showRows3To5 = 0;
    std::array<std::string, kRows> values;  // in each row's unit
    std::array<double, kRows> factors{1, 1, 1, 1, 1};

    // Takes the quantity's unit and the rows checked on OK.
    void Open();
    const std::string& UnitText() const { return m_unit; }
    int RowsCheckedOnOk() const { return m_rowsOnOk; }
    // The units every row offers.
    std::vector<Unit> Units() const;
    // The offered unit of the row's factor; -1 when none has it.
    int SelectedUnit(int row) const;

    // The row's unit becomes `factor`; the edit's number is rescaled. The new
    // text for the edit, or none when it stays (0 or no number).
    std::optional<std::string> ChangeUnit(int row, double factor, const std::string& editText);
    // The edit's text against the bounds: accepted it becomes the row's value
    // (none returned); refused, the message to show, and the row keeps its value.
    std::optional<std::string> Check(int row, const std::string& editText);

    // A threshold text of the caller's in base units, as the check reads it.
    static double BaseValue(const std::string& text, double factor);

private:
    std::string m_unit;
    int m_prefixes = 1;
    int m_rowsOnOk = 2;
};

}  // namespace korqdev
