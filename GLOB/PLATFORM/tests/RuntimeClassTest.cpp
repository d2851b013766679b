/*
 * Checks that classes derived from CObject can be found, created and compared by name at run time.
 * The macros register an abstract Shape and a creatable Square under it, and the tests look both
 * up through CRuntimeClass. Further descriptors built by hand show how a registration claims a
 * name and gives it up.
 */
#include "PLATFORM/archive/Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

class Shape : public CObject {
    ZEB_DECLARE_CLASS(Shape)
    virtual int Corners() const = 0;
};

class Square : public Shape {
    ZEB_DECLARE_CLASS(Square)
    int Corners() const override { return 4; }

protected:
    // Protected, so the test cannot construct a Square directly and has to go through
    // CreateObject.
    Square() = default;  // made by name only
};

}  // namespace

ZEB_IMPLEMENT_DYNAMIC(Shape, CObject)
ZEB_IMPLEMENT_SERIAL(Square, Shape, 3)

TEST(RuntimeClass, FindsAndCreatesClassesByName)
{
    const CRuntimeClass* square = CRuntimeClass::FromName("Square");
    ASSERT_EQ(square, &Square::runtimeClass);
    EXPECT_EQ(square->m_schema, 3);

    std::unique_ptr<CObject> object(CRuntimeClass::CreateObject("Square"));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetRuntimeClass(), square);
    EXPECT_TRUE(object->IsKindOf(&Shape::runtimeClass));
    EXPECT_TRUE(object->IsKindOf(&CObject::runtimeClass));
    EXPECT_FALSE(CObject().IsKindOf(&Shape::runtimeClass));
    EXPECT_EQ(static_cast<Shape*>(object.get())->Corners(), 4);

    EXPECT_EQ(CRuntimeClass::FromName("Shape"), &Shape::runtimeClass);
    EXPECT_EQ(CRuntimeClass::CreateObject("Shape"), nullptr);  // abstract: not creatable
    EXPECT_EQ(CRuntimeClass::FromName("square"), nullptr);     // names are exact
    EXPECT_EQ(CRuntimeClass::CreateObject("Circle"), nullptr);
}

TEST(RuntimeClass, ANameBelongsToOneClass)
{
    // Claiming a taken name throws, and the lookup below shows that the first owner keeps it.
    const CRuntimeClass impostor{"Square", 1, nullptr, &CObject::runtimeClass};
    EXPECT_THROW(plat::RuntimeClassRegistration{&impostor}, std::logic_error);
    EXPECT_EQ(CRuntimeClass::FromName("Square"), &Square::runtimeClass);

    // Declared outside the block so that the descriptor outlives the registration that points to
    // it.
    const CRuntimeClass circle{"Circle", 1, nullptr, &CObject::runtimeClass};
    {
        plat::RuntimeClassRegistration registration(&circle);
        EXPECT_EQ(CRuntimeClass::FromName("Circle"), &circle);
    }
    EXPECT_EQ(CRuntimeClass::FromName("Circle"), nullptr);  // gone with its module
}
