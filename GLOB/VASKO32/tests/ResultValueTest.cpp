/*
 * Checks the process-wide registry that maps result value ids, singly or in runs, to classes
 * derived from VkBaseResultValue. A VkResultValue finds the class registered for its id and passes
 * MakeQuantity and GetStrChar on to an object of that class. Registrations last until
 * UnregisterAll, which the fixture calls after each test.
 */
#include "VASKO32/quantity/VkQuantity.h"
#include "VASKO32/result/VkResultValue.h"
#include "VASKO32/result/VkResultValueType.h"
#include "VASKO32/value/VkRange.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class TestVoltageValue : public VkBaseResultValue {
    ZEB_DECLARE_CLASS(TestVoltageValue)
public:
    VkQuantity* MakeQuantity() override { return new VkQuantity(6011, 0); }
    std::string GetStrChar(int kind) override
    {
        // The id in the text shows that the object was given the id that was looked up, not just
        // that the right class was found.
        return "U" + std::to_string(kind) + "/" + std::to_string(ID());
    }
};
ZEB_IMPLEMENT_SERIAL(TestVoltageValue, VkBaseResultValue, CRuntimeClass::kNoSchema)

class TestCurrentValue : public VkBaseResultValue {
    ZEB_DECLARE_CLASS(TestCurrentValue)
public:
    std::string GetStrChar(int kind) override { return "I" + std::to_string(kind); }
};
ZEB_IMPLEMENT_SERIAL(TestCurrentValue, VkBaseResultValue, CRuntimeClass::kNoSchema)

const CRuntimeClass* const kVoltageClass = &TestVoltageValue::runtimeClass;
const CRuntimeClass* const kCurrent = &TestCurrentValue::runtimeClass;

class ResultValueTest : public ::testing::Test {
protected:
    // The first registration of an id wins, so an entry left over from one test would hide those
    // of the next.
    void TearDown() override { VkResultValue::UnregisterAll(); }

    static std::string Texts(uint32_t id) { return VkResultValue(id).GetStrChar(2); }
};

TEST_F(ResultValueTest, SequenceServesEveryIdOfItsRun)
{
    // Both ends belong to the run, which makes 17 ids. They lie above 65535, so an id cut to 16
    // bits would be noticed: 65541 would become 5.
    VkResultValue::RegisterSequence(new VkResultValueTypeSequence(65536, 65552, kVoltageClass));
    EXPECT_EQ(Texts(65535), "");
    EXPECT_EQ(Texts(65536), "U2/65536");
    EXPECT_EQ(Texts(65541), "U2/65541");
    EXPECT_EQ(Texts(65552), "U2/65552");
    EXPECT_EQ(Texts(65553), "");

    VkResultValue value(65541);
    EXPECT_EQ(value.ID(), 65541u);
    // The caller owns the quantity that MakeQuantity returns.
    const std::unique_ptr<VkQuantity> quantity(value.MakeQuantity());
    ASSERT_NE(quantity, nullptr);
    EXPECT_EQ(quantity->GetLongName(), "Spannung");
}

TEST_F(ResultValueTest, ShortAndReversedSequences)
{
    VkResultValue::RegisterSequence(new VkResultValueTypeSequence(7, 7, kVoltageClass));
    // A run whose end lies before its start serves no id; the ends are not swapped. Registering
    // null is ignored.
    VkResultValue::RegisterSequence(new VkResultValueTypeSequence(20, 10, kCurrent));
    VkResultValue::RegisterSequence(nullptr);
    EXPECT_EQ(Texts(6), "");
    EXPECT_EQ(Texts(7), "U2/7");
    EXPECT_EQ(Texts(8), "");
    EXPECT_EQ(Texts(10), "");
    EXPECT_EQ(Texts(20), "");
}

TEST_F(ResultValueTest, FirstRegistrationWinsUntilAllAreUnregistered)
{
    VkResultValue::UnregisterAll();  // nothing registered: nothing happens
    VkResultValue::Register(new VkResultValueType(100, kCurrent));
    // The later type for the same id does not replace the earlier one, so the text still starts
    // with I.
    VkResultValue::Register(new VkResultValueType(100, kVoltageClass));
    EXPECT_EQ(Texts(100), "I2");

    VkResultValue::UnregisterAll();
    EXPECT_EQ(Texts(100), "");
    VkResultValue::Register(new VkResultValueType(100, kVoltageClass));
    EXPECT_EQ(Texts(100), "U2/100");
}

TEST_F(ResultValueTest, WithoutAConcreteObjectNoQuantityAndNoText)
{
    VkResultValue::Register(new VkResultValueType(5, &VkRange::runtimeClass));  // no result value
    VkResultValue::Register(new VkResultValueType(6, &VkBaseResultValue::runtimeClass));
    // The four values have no id given, an id without registration, a class of another kind, and
    // the base class itself. In each case the answer is null and an empty text.
    for (VkResultValue* value : {new VkResultValue(), new VkResultValue(4), new VkResultValue(5),
                                 new VkResultValue(6)}) {
        EXPECT_EQ(value->MakeQuantity(), nullptr);
        EXPECT_EQ(value->GetStrChar(1), "");
        delete value;
    }
}

}  // namespace
