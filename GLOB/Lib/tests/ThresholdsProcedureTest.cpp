/*
 * Runs tables of inputs through a ThresholdsProcedure to pin down how a limit typed into a row is
 * checked, stored and converted. Bounds are held in the base unit, while a row holds its text and
 * the factor of its chosen unit, so the check and its message both depend on that factor. Opened
 * supplies a fresh procedure for each case, and the tests then fill in the row's factor and text
 * themselves. Refused input must leave the row as it was.
 */
#include "Lib/dialogs/ThresholdsProcedure.h"

#include <gtest/gtest.h>

using korqdev::ThresholdsProcedure;

namespace {

// Quantity and bounds are set before Open runs. Factors and values are left to the caller, who
// sets them on the returned object.
ThresholdsProcedure Opened(int quantity, double minimum, double maximum)
{
    ThresholdsProcedure procedure;
    procedure.quantity = quantity;
    procedure.minimum = minimum;
    procedure.maximum = maximum;
    procedure.Open();
    return procedure;
}

// The bounds string is compared character for character, padding included: three decimals, at
// least six characters per number, then a space and the unit. That is why a quantity without a
// unit leaves a trailing space.
std::string Message(const char* bounds)
{
    return std::string("Falsche Eingabe!\n\tDer Wert muss im Bereich\n\t") + bounds + " liegen.";
}

}  // namespace

TEST(ThresholdsProcedureTest, ChecksAgainstTheBoundsInTheRowsUnit)
{
    struct Case {
        int quantity;
        double minimum, maximum, factor;
        const char* typed;
        const char* message;  // nullptr: accepted
    };
    // The bounds are divided by the factor for display: 10 to 2000 at factor 1000 reads 0.010 to
    // 2.000 kV. There "2,5" means 2500 and is refused, while "1,5" means 1500 and passes. "1e3" is
    // refused although 1000 would be in range, so exponents do not count as numbers.
    const Case cases[] = {
        {16, 10, 2000, 1000, "1,5", nullptr},
        {16, 10, 2000, 1000, "2,5", " 0.010 und  2.000 kV"},
        {16, 10, 2000, 1, "2000", nullptr},
        {16, 10, 2000, 1, "9.99", "10.000 und 2000.000 V"},
        {16, 10, 2000, 1, "abc", "10.000 und 2000.000 V"},
        {16, 10, 2000, 1, "1e3", "10.000 und 2000.000 V"},
        {19, 0, 5e6, 1000000, "5", nullptr},
        {19, 0, 5e6, 1000000, "5,1", " 0.000 und  5.000 MW"},
        {22, -1, 1, 1, "-1", nullptr},
        {22, -1, 1, 1, "1.01", "-1.000 und  1.000 "},
        {23, 0, 100, 1, "101", " 0.000 und 100.000 %"},
        {17, 0, 100, 10, "20", " 0.000 und 10.000 "},  // a factor of no unit
    };
    for (const Case& c : cases) {
        ThresholdsProcedure procedure = Opened(c.quantity, c.minimum, c.maximum);
        procedure.factors[0] = c.factor;
        // A marker that shows whether the check wrote to the row.
        procedure.values[0] = "old";
        const auto message = procedure.Check(0, c.typed);
        if (c.message) {
            ASSERT_TRUE(message.has_value()) << c.typed;
            EXPECT_EQ(*message, Message(c.message)) << c.typed;
            EXPECT_EQ(procedure.values[0], "old");
        } else {
            EXPECT_FALSE(message.has_value()) << c.typed << ": " << message.value_or("");
            // Accepted text is stored as typed, so "1,5" keeps its comma.
            EXPECT_EQ(procedure.values[0], c.typed);
        }
    }
}

TEST(ThresholdsProcedureTest, UnitsRowsAndSelectionByQuantity)
{
    struct Case {
        int quantity;
        std::vector<std::string> units;
        int rowsOnOk;
    };
    // The row count does not follow from the units: 17 and 25 both offer A and kA, yet 17 checks
    // five rows and 25 only two.
    const Case cases[] = {
        {16, {"V", "kV"}, 5},         {17, {"A", "kA"}, 5}, {18, {"Hz"}, 2},
        {19, {"W", "kW", "MW"}, 2},   {22, {""}, 2},        {23, {"%"}, 2},
        {25, {"A", "kA"}, 2},
    };
    for (const Case& c : cases) {
        ThresholdsProcedure procedure = Opened(c.quantity, 0, 1);
        std::vector<std::string> units;
        for (const auto& unit : procedure.Units()) units.push_back(unit.text);
        EXPECT_EQ(units, c.units) << c.quantity;
        EXPECT_EQ(procedure.RowsCheckedOnOk(), c.rowsOnOk) << c.quantity;
    }
    ThresholdsProcedure voltage = Opened(16, 0, 1);
    // The selection is the index of the unit whose factor equals the row's, or -1 if none does, as
    // with 10 here.
    voltage.factors = {1, 1000, 1000000, 10, 1};
    EXPECT_EQ(voltage.SelectedUnit(0), 0);
    EXPECT_EQ(voltage.SelectedUnit(1), 1);
    EXPECT_EQ(voltage.SelectedUnit(2), -1) << "mega is not offered for volts";
    EXPECT_EQ(voltage.SelectedUnit(3), -1);
}

TEST(ThresholdsProcedureTest, UnitChangeRescalesWhatTheCheckAccepts)
{
    struct Case {
        const char* text;
        double from, to;
        const char* result;  // nullptr: the text stays
    };
    // The new text is the old value times from, divided by to: 2 * 1000 / 1000000 gives 0.002.
    // Zero and unreadable text are not rewritten.
    const Case cases[] = {
        {"1500", 1, 1000, "1.5"},
        {"1,5", 1000, 1, "1500"},  // read as the check reads it, not cut at the comma
        {"0", 1, 1000, nullptr},
        {"x", 1, 1000, nullptr},
        {"2", 1000, 1000000, "0.002"},
    };
    for (const Case& c : cases) {
        ThresholdsProcedure procedure = Opened(16, 10, 2000);
        procedure.factors[1] = c.from;
        procedure.values[1] = c.text;
        const auto text = procedure.ChangeUnit(1, c.to, c.text);
        // The factor changes even when the text stays.
        EXPECT_EQ(procedure.factors[1], c.to);
        if (c.result) {
            ASSERT_TRUE(text.has_value()) << c.text;
            EXPECT_EQ(*text, c.result);
            EXPECT_EQ(procedure.values[1], c.result);
        } else {
            EXPECT_FALSE(text.has_value()) << c.text;
            EXPECT_EQ(procedure.values[1], c.text);
        }
    }
    // BaseValue only multiplies by the factor and applies no bounds: 20000 lies above the maximum
    // used in the cases before.
    EXPECT_EQ(ThresholdsProcedure::BaseValue("1,5", 1000), 1500);
    EXPECT_EQ(ThresholdsProcedure::BaseValue("20", 1000), 20000);
}
