#pragma once

#include <array>
#include <cstdint>
#include <string>

// The labels of the four rows (three phases or lines, the sum) under which the
// recording components name what they record in the device's parameter text.
namespace korqdev {

using RowLabels = std::array<std::string, 4>;

// How a quantity's rows are labelled.
enum class RowKind {
    Other,     // the net mode's labels as they are
    Voltage,   // lines in a three-wire network, no sum
    Current,   // phases always; no L2 in a three-wire network
    Single,    // one row "ON"
    Power,     // phases and sum; only the sum in a three-wire network
    Symmetry,  // voltage "ON" and current "ON"
};

// The labels of the rows recorded (mode not 0) in the net mode (0 single-phase,
// 1 three-wire, 3 four-wire); empty: not recorded.
RowLabels LabelsOfRows(RowKind kind, int32_t netMode, const std::array<int32_t, 4>& modes);

// The non-empty labels joined by ",".
std::string JoinLabels(const RowLabels& labels);

// The row (1 to 4) a label of the text names: "SUM" 4, "ON" 1, else the digit
// after the first character ("L23" 2); 0 when it names none.
int32_t RowOfLabel(const std::string& label);

}  // namespace korqdev
