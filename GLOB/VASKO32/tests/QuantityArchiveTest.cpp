/*
 * Checks the archive format of quantities, units and ranges: byte for byte, by storing and loading
 * again, and with streams put together by hand. Each test fills a byte vector through a storing
 * CArchive, closes it and opens a second archive on the same bytes. A quantity is stored as long
 * name, short name, current unit, unit count and units. The current unit must be one of the
 * quantity's own units; the last two tests break this rule and expect a CArchiveException.
 */
#include "VASKO32/quantity/RbQuantity.h"
#include "VASKO32/quantity/VkQuantity.h"
#include "VASKO32/value/VkRange.h"

#include "PLATFORM/archive/Archive.h"

#include "ByteVector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vaskotest::Bytes;
using vaskotest::operator+;

Bytes Text(const std::string& text)
{
    // Gives the bare characters, without length or end mark; the expected bytes put the length
    // byte in front themselves.
    return Bytes(text.begin(), text.end());
}

const Bytes kZeroDouble(8, 0x00);

TEST(QuantityArchiveTest, VoltageStoredByItself)
{
    RbQuantity voltage(6011);
    Bytes stored;
    {
        CArchive ar(stored, CArchive::store);
        voltage.Serialize(ar);
        ar.Close();
    }
    // The volt is written in full as the current unit, so its place in the list holds just a
    // reference to the stored object. The kilovolt follows as a new object of a class already
    // named. A unit stores its short name before its long one, the other way round from a
    // quantity.
    const Bytes expected =
        Bytes{0x08} + Text("Spannung") + Bytes{0x01} + Text("U") +
        Bytes{0xff, 0xff, 0x01, 0x00, 0x06, 0x00} + Text("RbUnit") +
        Bytes{0x01} + Text("V") + Bytes{0x04} + Text("Volt") +
        Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf0, 0x3f} + kZeroDouble +
        Bytes{0x02, 0x00, 0x02, 0x00, 0x01, 0x80, 0x02} + Text("kV") + Bytes{0x08} +
        Text("Kilovolt") + Bytes{0xfc, 0xa9, 0xf1, 0xd2, 0x4d, 0x62, 0x50, 0x3f} + kZeroDouble;
    EXPECT_EQ(stored, expected);

    // Id 0 gives an empty quantity for Serialize to fill.
    RbQuantity loaded(0);
    CArchive ar(stored, CArchive::load);
    loaded.Serialize(ar);
    EXPECT_EQ(loaded.GetLongName(), "Spannung");
    EXPECT_EQ(loaded.GetShortName(), "U");
    RbUnit* volt = loaded.GetFirstUnit();
    RbUnit* kilovolt = loaded.GetNextUnit();
    ASSERT_TRUE(volt && kilovolt);
    EXPECT_EQ(loaded.GetNextUnit(), nullptr);
    // The reference has to come back as the very unit in the list, not an equal copy, and walking
    // the list must leave the current unit alone.
    EXPECT_EQ(loaded.GetCurrentUnit(), volt);
    EXPECT_EQ(volt->GetLongName(), "Volt");
    EXPECT_EQ(kilovolt->GetShortName(), "kV");
    EXPECT_EQ(kilovolt->GetFactor(), 0.001);
}

TEST(QuantityArchiveTest, ObjectsComeBackByClassName)
{
    VkQuantity temperature(6003, 0);
    // GetUnit counts from 0: Celsius, kelvin, Fahrenheit. Choosing a unit other than the first
    // shows that the choice itself is stored.
    temperature.SetCurrentUnit(temperature.GetUnit(2));  // Fahrenheit
    const VkRange range(-1.5, 230);
    Bytes stored;
    {
        CArchive ar(stored, CArchive::store);
        ar << &temperature << &range;
        ar.Close();
    }
    // A VkQuantity reports RbQuantity as its runtime class, so the archive carries that name and a
    // plain RbQuantity is read back.
    const Bytes head = Bytes{0xff, 0xff, 0x01, 0x00, 0x0a, 0x00} + Text("RbQuantity");
    EXPECT_TRUE(std::equal(head.begin(), head.end(), stored.begin()));

    CArchive ar(stored, CArchive::load);
    std::unique_ptr<RbQuantity> quantity(ar.ReadObjectOf<RbQuantity>());
    std::unique_ptr<VkRange> loadedRange(ar.ReadObjectOf<VkRange>());
    ASSERT_TRUE(quantity && loadedRange);
    EXPECT_EQ(quantity->GetRuntimeClass(), &RbQuantity::runtimeClass);
    EXPECT_EQ(quantity->GetLongName(), "Temperatur");
    ASSERT_NE(quantity->GetCurrentUnit(), nullptr);
    EXPECT_EQ(quantity->GetCurrentUnit()->GetLongName(), "Fahrenheit");
    EXPECT_DOUBLE_EQ(quantity->GetCurrentUnit()->FromSi(100), 212);
    std::vector<RbUnit*> units;
    for (RbUnit* unit = quantity->GetFirstUnit(); unit; unit = quantity->GetNextUnit())
        units.push_back(unit);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[2], quantity->GetCurrentUnit());
    EXPECT_TRUE(*loadedRange == range);
}

TEST(QuantityArchiveTest, CurrentUnitOutsideTheListIsRefused)
{
    RbUnit outside("Volt", "V", 1, 0);
    RbUnit listed("Kilovolt", "kV", 0.001, 0);
    Bytes stored;
    {
        CArchive ar(stored, CArchive::store);
        // Written in the field order of a quantity, but with a current unit that does not appear
        // in the list of one unit.
        ar << std::string("Spannung") << std::string("U") << &outside;
        ar.WriteCount(1);
        ar << &listed;
        ar.Close();
    }
    RbQuantity loaded(0);
    CArchive ar(stored, CArchive::load);
    EXPECT_THROW(loaded.Serialize(ar), CArchiveException);
    // The refused unit must not stay behind as the current one after the throw.
    EXPECT_EQ(loaded.GetCurrentUnit(), nullptr);
}

TEST(QuantityArchiveTest, UnitsOfAnotherQuantityAreRefused)
{
    // After the voltage the archive holds: 1 class RbQuantity, 2 the voltage,
    // 3 class RbUnit, 4 its volt, 5 its kilovolt. A second quantity follows
    // that refers back to the first one's units.
    constexpr uint16_t kNewQuantity = 0x8001;
    constexpr uint16_t kNewUnit = 0x8003;
    constexpr uint16_t kVolt = 4;
    struct Case {
        const char* what;
        std::vector<uint16_t> current;  // tag, then a unit's data when new
        std::vector<uint16_t> listed;
    };
    const Case cases[] = {
        {"current unit and list shared", {kVolt}, {kVolt}},
        {"list shared", {kNewUnit}, {kVolt}},
        {"current unit shared", {kVolt}, {kNewUnit}},
    };
    RbQuantity voltage(6011);
    RbUnit own("Volt", "V", 1, 0);
    for (const Case& c : cases) {
        Bytes stored;
        {
            CArchive ar(stored, CArchive::store);
            ar << &voltage << kNewQuantity << std::string("Zweite") << std::string("Z");
            for (const std::vector<uint16_t>* tags : {&c.current, &c.listed}) {
                // The address of the vector tells the list from the current unit; the list needs
                // its count in front of its one unit.
                if (tags == &c.listed)
                    ar.WriteCount(1);
                ar << tags->front();
                if (tags->front() == kNewUnit)
                    own.Serialize(ar);
            }
            ar.Close();
        }
        CArchive ar(stored, CArchive::load);
        std::unique_ptr<RbQuantity> first(ar.ReadObjectOf<RbQuantity>());
        ASSERT_NE(first, nullptr);
        try {
            std::unique_ptr<RbQuantity> second(ar.ReadObjectOf<RbQuantity>());
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::generic) << c.what;
        }
        // The first quantity must outlive the failed load unharmed. A reader that cleaned up by
        // deleting the units of the second quantity would take away the volt that the first still
        // uses.
        EXPECT_EQ(first->GetCurrentUnit()->GetLongName(), "Volt") << c.what;
    }
}

}  // namespace
