/*
 * Checks quantities built from the resource records of an id: names, unit lists, base and current
 * unit, and conversion to and from the base unit. A quantity record holds its texts, a unit count
 * and the ids of the unit records; a unit record holds its names, factor and offset as texts.
 * GetFirstUnit and GetNextUnit share a position kept in the quantity, so a walk must start with
 * GetFirstUnit and two walks over one object cannot be nested.
 */
#include "VASKO32/quantity/RbQuantity.h"
#include "VASKO32/quantity/VkQuantity.h"

#include "PLATFORM/resources/LanguageResources.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::string> UnitNames(RbQuantity& quantity)
{
    std::vector<std::string> names;
    for (RbUnit* unit = quantity.GetFirstUnit(); unit; unit = quantity.GetNextUnit())
        names.push_back(unit->GetShortName());
    return names;
}

// Returns the first match and leaves the walk where it is; a new search starts again at the first
// unit. The result is null when no unit has the name, so callers check it before use.
RbUnit* UnitNamed(RbQuantity& quantity, const std::string& shortName)
{
    for (RbUnit* unit = quantity.GetFirstUnit(); unit; unit = quantity.GetNextUnit())
        if (unit->GetShortName() == shortName)
            return unit;
    return nullptr;
}

TEST(QuantityTest, VoltageFromItsRecords)
{
    RbQuantity voltage(6011);
    EXPECT_EQ(voltage.GetLongName(), "Spannung");
    EXPECT_EQ(voltage.GetShortName(), "U");
    EXPECT_EQ(UnitNames(voltage), (std::vector<std::string>{"V", "kV"}));
    ASSERT_NE(voltage.GetSiUnit(), nullptr);
    EXPECT_EQ(voltage.GetSiUnit()->GetLongName(), "Volt");
    EXPECT_EQ(voltage.GetCurrentUnit(), voltage.GetSiUnit());

    RbUnit* kilovolt = UnitNamed(voltage, "kV");
    ASSERT_NE(kilovolt, nullptr);
    EXPECT_EQ(kilovolt->GetLongName(), "Kilovolt");
    // The factor is applied on the way from the base unit: 20000 V * 0.001 = 20 kV, and ToSi
    // divides again.
    EXPECT_DOUBLE_EQ(kilovolt->FromSi(20000), 20);
    EXPECT_DOUBLE_EQ(kilovolt->ToSi(20), 20000);
}

TEST(QuantityTest, TemperatureConversions)
{
    RbQuantity temperature(6003);
    // The literals are split because C and F are hex digits and would be read as part of the
    // escape.
    EXPECT_EQ(UnitNames(temperature), (std::vector<std::string>{"\xB0" "C", "K", "\xB0" "F"}));
    RbUnit* fahrenheit = UnitNamed(temperature, "\xB0" "F");
    RbUnit* kelvin = UnitNamed(temperature, "K");
    ASSERT_TRUE(fahrenheit && kelvin);
    // The base unit is Celsius, not kelvin. FromSi multiplies by the factor and then adds the
    // offset: 100 * 1.8 + 32 = 212. ToSi goes back in the reverse order: (32 - 32) / 1.8 = 0.
    EXPECT_DOUBLE_EQ(fahrenheit->FromSi(100), 212);
    EXPECT_DOUBLE_EQ(fahrenheit->ToSi(32), 0);
    EXPECT_DOUBLE_EQ(kelvin->FromSi(0), 273.15);
    EXPECT_DOUBLE_EQ(kelvin->ToSi(0), -273.15);
}

TEST(QuantityTest, EveryQuantityHasItsUnits)
{
    struct Case {
        int id;
        const char* longName;
        size_t units;
    };
    const Case cases[] = {{6000, "Zeit", 3},          {6008, "Masse", 4},
                          {6017, "Leistungsfaktor", 1}, {6027, "Harmonische I", 2},
                          {6028, "THD", 1}};
    for (const Case& c : cases) {
        VkQuantity quantity(c.id, 0);
        EXPECT_EQ(quantity.GetLongName(), c.longName);
        EXPECT_EQ(UnitNames(quantity).size(), c.units) << c.longName;
    }
    // A base unit must leave values unchanged, hence factor 1 and offset 0. Id 6009 is the one
    // quantity in this range without a base unit.
    for (int id = 6000; id <= 6028; ++id) {
        RbQuantity quantity(static_cast<uint16_t>(id));
        EXPECT_EQ(quantity.GetSiUnit() == nullptr, id == 6009) << id;
        if (RbUnit* base = quantity.GetSiUnit()) {
            EXPECT_EQ(base->GetFactor(), 1.0) << id;
            EXPECT_EQ(base->GetOffset(), 0.0) << id;
        }
    }
}

TEST(QuantityTest, VkQuantityUnitsByIndex)
{
    VkQuantity torque(6001, 1);
    EXPECT_EQ(torque.GetResID(), 6001);
    EXPECT_EQ(torque.IsPowerFactor(), 1);
    // The index starts at 0 and torque has four units, so 3 is the last one and 4 gives null.
    ASSERT_NE(torque.GetUnit(3), nullptr);
    EXPECT_EQ(torque.GetUnit(3)->GetShortName(), "mg");
    EXPECT_EQ(torque.GetUnit(3)->GetLongName(), "MeterGramm");
    EXPECT_EQ(torque.GetUnit(4), nullptr);
    EXPECT_EQ(torque.GetRuntimeClass(), &RbQuantity::runtimeClass);

    VkQuantity empty;
    EXPECT_EQ(empty.GetResID(), 0);
    EXPECT_EQ(empty.IsPowerFactor(), 0);
    EXPECT_EQ(empty.GetFirstUnit(), nullptr);
    EXPECT_EQ(empty.GetLongName(), "");
}

// Builds a record: each text with a zero byte after it, then the words with the low byte first.
// The word 7100, which is 0x1BBC, becomes BC 1B.
plat::ResourceBytes Record(std::initializer_list<std::string> texts, std::vector<uint16_t> words)
{
    plat::ResourceBytes bytes;
    for (const std::string& text : texts) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    for (uint16_t word : words) {
        bytes.push_back(static_cast<uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    return bytes;
}

// Another module (a device library, say) supplies quantities of its own.
TEST(QuantityTest, MissingUnitRecordEndsTheUnitList)
{
    plat::ResourceTables tables;
    // The count is 3, but 7199 has no record. The list ends there, so the built-in unit 6212
    // behind it is not taken either and W stays alone.
    tables.data[7000] = Record({"Leistung", "P"}, {3, 7100, 7199, 6212});
    tables.data[7001] = Record({"Kaputt", "K"}, {5, 7100});  // count beyond the record
    // Neither a short name nor a unit count follows the long name.
    tables.data[7002] = Record({"Ohne"}, {});
    tables.data[7100] = Record({"Watt", "W", "1", "0"}, {});
    plat::RegisterResourceModule("QuantityTestDevice", tables);

    RbQuantity power(7000);
    EXPECT_EQ(power.GetLongName(), "Leistung");
    EXPECT_EQ(UnitNames(power), std::vector<std::string>{"W"});
    EXPECT_EQ(power.GetCurrentUnit(), nullptr);

    // Id 7003 has no record at all. A broken record must give an empty quantity, not a half-filled
    // one: the name Kaputt could be read, yet it stays out because the count of 5 has one id
    // behind it.
    for (uint16_t broken : {7001, 7002, 7003}) {
        RbQuantity quantity(broken);
        EXPECT_EQ(quantity.GetLongName(), "") << broken;
        EXPECT_EQ(quantity.GetSiUnit(), nullptr) << broken;
        EXPECT_EQ(quantity.GetCurrentUnit(), nullptr) << broken;
    }
}

}  // namespace
