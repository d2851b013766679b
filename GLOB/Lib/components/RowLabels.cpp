/*
 * Turns recording modes into row labels and labels back into row numbers. LabelsOfRows starts from
 * the labels of the net mode, lets the row kind replace them, and empties the rows that are off or
 * do not exist in that network. JoinLabels makes one text of the rest, and RowOfLabel goes the
 * other way for a single label.
 */
#include "Lib/components/RowLabels.h"

#include <initializer_list>

namespace korqdev {

RowLabels LabelsOfRows(RowKind kind, int32_t netMode, const std::array<int32_t, 4>& modes)
{
    // A net mode other than 0, 1 and 3 starts with four empty labels.
    RowLabels labels;
    if (netMode == 0)
        labels = {"L1", "", "", ""};
    else if (netMode == 1)
        labels = {"L12", "L23", "L31", "SUM"};
    else if (netMode == 3)
        labels = {"L1", "L2", "L3", "SUM"};
    const auto clear = [&labels](std::initializer_list<int> rows) {
        for (int row : rows)
            labels[row].clear();
    };
    const auto clearWhenOff = [&](std::initializer_list<int> rows) {
        for (int row : rows)
            if (modes[row] == 0)
                labels[row].clear();
    };
    switch (kind) {
        case RowKind::Voltage:
        case RowKind::Current:
            // Currents belong to phases, so the line labels of a three-wire network are replaced.
            // With net mode 1 and modes 1, 1, 0, 1 the result is L1 and SUM.
            if (kind == RowKind::Current)
                labels = {"L1", "L2", "L3", "SUM"};
            clearWhenOff({0});
            if (netMode == 0) {
                clear({1, 2, 3});
            } else if (kind == RowKind::Voltage) {
                clearWhenOff({1, 2});
                clear({3});
            } else {
                clearWhenOff({1, 2, 3});
                if (netMode == 1)
                    clear({1});  // a three-wire network has no L2 current
            }
            break;
        case RowKind::Single: labels = {modes[0] ? "ON" : "", "", "", ""}; break;
        // In a three-wire network the phase rows are emptied whatever their modes, so just SUM can
        // remain.
        case RowKind::Power:
            labels = {"L1", "L2", "L3", "SUM"};
            clearWhenOff({0, 1, 2, 3});
            if (netMode == 0)
                clear({1, 2, 3});
            else if (netMode == 1)
                clear({0, 1, 2});
            break;
        case RowKind::Symmetry:
            labels = {modes[0] ? "ON" : "", modes[1] ? "ON" : "", "", ""};
            break;
        case RowKind::Other: break;
    }
    return labels;
}

std::string JoinLabels(const RowLabels& labels)
{
    std::string text;
    for (const std::string& label : labels)
        if (!label.empty())
            text += (text.empty() ? "" : ",") + label;
    return text;
}

int32_t RowOfLabel(const std::string& label)
{
    if (label == "SUM")
        return 4;
    if (label == "ON")
        return 1;
    // The size test keeps label[1] within the text. The line labels L12, L23 and L31 give 1, 2 and
    // 3, the rows in which LabelsOfRows puts them.
    if (label.size() < 2 || label[1] < '1' || label[1] > '4')
        return 0;
    return label[1] - '0';
}

}  // namespace korqdev
