/*
 * Keeps each threshold as the text of its edit plus the factor of its unit, and converts to base
 * units only for checking. Open must run first, since it looks up the unit, the prefixes and the
 * row count that the other methods use. ChangeUnit and Check then work on one row at a time.
 */
#include "Lib/dialogs/ThresholdsProcedure.h"

#include "Lib/components/ComponentSupport.h"
#include "Lib/components/TypedNumber.h"
#include "PLATFORM/text/Numbers.h"

namespace korqdev {
namespace {

struct Quantity {
    int type;
    const char* unit;
    // Counts the entries of kPrefixes on offer, from the first: 2 with "V" gives V and kV.
    int prefixes;
    int rowsOnOk;
};

constexpr Quantity kThresholdsProcedureQuantities[] = {
    {16, "V", 2, 5},   {17, "A", 2, 5},  {18, "Hz", 1, 2}, {19, "W", 3, 2},
    {20, "var", 3, 2}, {21, "VA", 3, 2}, {22, "", 1, 2},   {23, "%", 1, 2},
    {24, "%", 1, 2},   {25, "A", 2, 2},  {26, "%", 1, 2},
};

constexpr double kFactors[] = {1, 1000, 1000000};
constexpr const char* kPrefixes[] = {"", "k", "M"};

// The prefix of a factor; none for a factor the units do not have.
std::optional<std::string> PrefixOf(double factor)
{
    // Exact comparison works because the factors are whole numbers that a double holds exactly.
    for (int i = 0; i < 3; ++i)
        if (factor == kFactors[i])
            return std::string(kPrefixes[i]);
    return std::nullopt;
}

}  // namespace

void ThresholdsProcedure::Open()
{
    for (const Quantity& q : kThresholdsProcedureQuantities) {
        if (q.type == quantity) {
            m_unit = q.unit;
            m_prefixes = q.prefixes;
            m_rowsOnOk = q.rowsOnOk;
        }
    }
}

std::vector<ThresholdsProcedure::Unit> ThresholdsProcedure::Units() const
{
    std::vector<Unit> units;
    for (int i = 0; i < m_prefixes && i < 3; ++i)
        units.push_back({kPrefixes[i] + m_unit, kFactors[i]});
    return units;
}

int ThresholdsProcedure::SelectedUnit(int row) const
{
    const auto units = Units();
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i].factor == factors[row])
            return static_cast<int>(i);
    return -1;
}

// The new factor is kept even when the text is left alone. Going from factor 1 to 1000 turns 1500
// into 1500 * 1 / 1000 = 1.5. The factor divides, so it must not be 0.
std::optional<std::string> ThresholdsProcedure::ChangeUnit(int row, double factor,
                                                           const std::string& editText)
{
    const double old = factors[row];
    factors[row] = factor;
    const auto typed = ParseTyped(editText);
    if (!typed || typed->value == 0)
        return std::nullopt;
    values[row] = NumText(typed->value * old / factor);
    return values[row];
}

std::optional<std::string> ThresholdsProcedure::Check(int row, const std::string& editText)
{
    const double factor = factors[row];
    const auto typed = ParseTyped(editText);
    if (typed) {
        // The bounds are in base units, so the typed number is scaled first: 230 at factor 1000 is
        // checked as 230000.
        const float base = plat::NarrowToFloat(typed->check * factor);
        if (minimum <= base && base <= maximum) {
            values[row] = editText;
            return std::nullopt;
        }
    }
    const auto prefix = PrefixOf(factor);
    // The message gives the bounds in the row's own unit: a maximum of 400000 V reads as 400 with
    // kV.
    return RangeMessage(minimum / factor, maximum / factor, prefix ? *prefix + m_unit : "");
}

double ThresholdsProcedure::BaseValue(const std::string& text, double factor)
{
    const auto typed = ParseTyped(text);
    // A text that is no number counts as 0.
    return (typed ? typed->value : 0) * factor;
}

}  // namespace korqdev
