/*
 * Checks the registered result values through their ids: texts, quantities and the index ranges
 * that resolve to a class. Each test registers the sequences in SetUp and clears them in TearDown,
 * then builds a VkResultValue from an id and asks it for a text or a quantity. The expected values
 * are tables, so a new class or range needs a row in each of them.
 */
#include "KORPROJECT/results/RegisterResultValues.h"
#include "VASKO32/quantity/VkQuantity.h"
#include "VASKO32/result/VkResultValue.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// Type 400, index 4 gives 0x01900004.
uint32_t Id(uint32_t type, uint32_t index) { return (type << 16) | index; }

class ResultValuesTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterResultValueSequences(); }
    // The registrations are shared by the whole process, so each test clears its own before the
    // next one registers again.
    void TearDown() override { VkResultValue::UnregisterAll(); }

    static std::string Text(uint32_t type, uint32_t index, int kind)
    {
        return VkResultValue(Id(type, index)).GetStrChar(kind);
    }
    // The quantity's id, 0 for none.
    static int32_t Quantity(uint32_t type, uint32_t index)
    {
        // MakeQuantity hands over a new object, or null where the id has no quantity; the
        // unique_ptr frees it either way.
        const std::unique_ptr<VkQuantity> q(VkResultValue(Id(type, index)).MakeQuantity());
        return q ? q->GetResID() : 0;
    }
};

// Kinds 0-6 per class; "-" rows are empty texts.
struct TextRow {
    uint32_t type;
    uint32_t index;
    std::array<const char*, 7> kinds;
};

TEST_F(ResultValuesTest, TextsOfEveryClass)
{
    // Types 1000 higher are the event values of the same class: 400.0 and 1400.0 differ in the
    // "_EVENT" ending of kind 3. In harmonics the index holds order and group: 500.41 is (41 - 1)
    // / 40 = 1, the minimum, and 40 % 40 + 1 = 1, order 1. Reactive energy rows pair "kapazitiv"
    // with "ENERGYQINDUCTIVE" on purpose, as the exports rely on it.
    const TextRow rows[] = {
        {400, 4, {"L2", "Min", "", "", "", "VOLTAGE", ""}},
        {400, 0, {"L1", "", "", "SLOWVOLTL1", "", "VOLTAGE", ""}},
        {1400, 1, {"L2", "", "", "SLOWVOLTL2_EVENT", "", "VOLTAGE", ""}},
        {401, 8, {"L3", "Max", "", "", "", "CURRENT", ""}},
        {402, 1, {"", "Min", "", "", "", "FREQUENCY", ""}},
        {1402, 0, {"", "", "", "FREQ_EVENT", "", "FREQUENCY", ""}},
        {403, 3, {"Summe", "", "", "", "", "ACTIVEPOWER", ""}},
        {404, 5, {"L2", "Min", "", "", "", "REACTIVEPOWER", ""}},
        {405, 10, {"L3", "Max", "", "", "", "APPARENTPOWER", ""}},
        {406, 0, {"L1", "", "", "", "", "POWERFACTOR", ""}},
        {410, 0, {"U", "", "", "SYMFACTOR", "", "SYMMETRYU", ""}},
        {1410, 0, {"U", "", "", "SYMFACTOR_EVENT", "", "SYMMETRYU", ""}},
        {411, 2, {"I", "Max", "", "", "", "SYMMETRYI", ""}},
        {420, 2, {"L3", "", "", "", "", "FLICKERSHORTTERM", ""}},
        {420, 4, {"L2", "", "", "FLICKERL2", "", "FLICKERLONGTERM", ""}},
        {430, 2, {"L3", "", "", "THDL3", "", "THD", ""}},
        {1430, 0, {"L1", "", "", "THDL1_EVENT", "", "THD", ""}},
        {440, 0, {"Summe", "", "", "", "Bezug", "ENERGYPRECEIVE", ""}},
        {440, 1, {"Summe", "", "", "", "Abgabe", "ENERGYPDELIVER", ""}},
        {441, 0, {"Summe", "", "", "", "kapazitiv", "ENERGYQINDUCTIVE", ""}},
        {441, 1, {"Summe", "", "", "", "induktiv", "ENERGYQCAPACITIVE", ""}},
        {442, 0, {"", "", "", "", "", "ENERGYS", ""}},
        {501, 5, {"L2", "", "5", "HARMU05L2", "", "HARMONICU", ""}},
        {500, 40, {"L1", "", "40", "HARMU40L1", "", "HARMONICU", ""}},
        {500, 41, {"L1", "Min", "1", "", "", "HARMONICU", ""}},
        {502, 120, {"L3", "Max", "40", "", "", "HARMONICU", ""}},
        {1502, 3, {"L3", "", "3", "HARMU03L3_EVENT", "", "HARMONICU", ""}},
        {511, 5, {"L2", "", "5", "HARMI04L2", "", "HARMONICI", ""}},
        {510, 1, {"L1", "", "1", "HARMI00L1", "", "HARMONICI", ""}},
        {1512, 40, {"L3", "", "40", "HARMI39L3_EVENT", "", "HARMONICI", ""}},
    };
    // Kind 6 is asked as well, though no class has a text for it, to check that unused kinds stay
    // empty.
    for (const TextRow& row : rows)
        for (int kind = 0; kind < 7; ++kind)
            EXPECT_EQ(Text(row.type, row.index, kind), row.kinds[kind])
                << row.type << "." << row.index << " kind " << kind;
}

// A cyclic voltage of index 3 or more has no event key; the same index of an
// event value still ends in the suffix.
TEST_F(ResultValuesTest, EventSuffixStandsAloneWithoutKey)
{
    // Index 3 is the minimum of L1, and minimum values have no key.
    EXPECT_EQ(Text(400, 3, 3), "");
    // Index 2 is the last of the event voltages, so each of them is a mean and has a key before
    // its suffix.
    EXPECT_EQ(Text(1400, 2, 3), "SLOWVOLTL3_EVENT");
    EXPECT_EQ(Text(1403, 3, 3), "");  // power values have no event key
    // A kind below the range ends in the default branch.
    EXPECT_EQ(Text(400, 0, -1), "");
}

TEST_F(ResultValuesTest, QuantityOfEveryClass)
{
    // Energy directions have a quantity each, so 440 and 441 need two rows; note that 441 counts
    // down, 6021 then 6020. Flicker changes its quantity between index 2 and 3, where the
    // long-term values begin.
    const struct {
        uint32_t type, index;
        int32_t quantity;
    } rows[] = {
        {400, 0, 6011}, {1400, 2, 6011}, {401, 8, 6010}, {402, 0, 6012}, {403, 11, 6013},
        {404, 0, 6014}, {405, 0, 6015}, {406, 0, 6017}, {410, 0, 6023}, {411, 2, 6023},
        {420, 2, 6024}, {420, 3, 6025}, {430, 0, 6028}, {440, 0, 6018}, {440, 1, 6019},
        {441, 0, 6021}, {441, 1, 6020}, {442, 0, 6022}, {500, 1, 6026}, {1512, 40, 6027},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Quantity(row.type, row.index), row.quantity) << row.type << "." << row.index;
}

// Every id of every run resolves to a class; the ids just outside do not.
TEST_F(ResultValuesTest, EveryRegisteredRunResolves)
{
    // Both ends are inclusive. Event types keep only the means, so their runs are shorter: power
    // has 0-11 as a cyclic value but 0-3 as an event, harmonics 1-120 but 1-40.
    const struct {
        uint32_t type, first, last;
    } runs[] = {
        {400, 0, 8},     {401, 0, 8},    {402, 0, 2},    {403, 0, 11},   {404, 0, 11},   {405, 0, 11},
        {406, 0, 11},    {410, 0, 2},    {411, 0, 2},    {420, 0, 5},    {430, 0, 8},    {440, 0, 1},
        {441, 0, 1},     {442, 0, 0},    {500, 1, 120},  {501, 1, 120},  {502, 1, 120},  {510, 1, 120},
        {511, 1, 120},   {512, 1, 120},  {1400, 0, 2},   {1401, 0, 2},   {1402, 0, 0},   {1403, 0, 3},
        {1404, 0, 3},    {1405, 0, 3},   {1406, 0, 3},   {1410, 0, 0},   {1411, 0, 0},   {1430, 0, 2},
        {1500, 1, 40},   {1501, 1, 40},  {1502, 1, 40},  {1510, 1, 40},  {1511, 1, 40},  {1512, 1, 40},
    };
    for (const auto& run : runs) {
        // Kind 5 shows whether an id resolves, since each class answers it with a text at these
        // indexes, while an unregistered id gives an empty one.
        for (uint32_t index = run.first; index <= run.last; ++index)
            EXPECT_NE(Text(run.type, index, 5), "") << run.type << "." << index;
        EXPECT_EQ(Text(run.type, run.last + 1, 5), "") << run.type << "." << run.last + 1;
        // Harmonics count from 1, so their index 0 must not resolve; runs from 0 have no index
        // below to try.
        if (run.first > 0) {
            EXPECT_EQ(Text(run.type, 0, 5), "") << run.type << ".0";
        }
    }
    // Flicker has no event values: neither the short-term index 0 nor the long-term index 3
    // resolves, and the quantity is null.
    EXPECT_EQ(Text(1420, 0, 5), "");
    EXPECT_EQ(Text(1420, 3, 3), "");
    EXPECT_EQ(Quantity(1420, 3), 0);
}

}  // namespace
