/*
 * Tests the helper classes of printing: sets of escape commands, handles that share a GDI object,
 * and creation of print classes by name. A set holds one command for each code and copies its
 * contents, whereas a copied handle refers to the same implementation, which goes away with its
 * last user. The handle tests see this through a counter raised by the destructor of a test
 * implementation.
 */
#include "PLATFORM/gdi/Bitmap.h"
#include "WVS/print/EscCmd.h"
#include "WVS/print/GdiHandle.h"
#include "WVS/print/LinePrinter.h"

#include <gtest/gtest.h>

TEST(EscCmdSet, OneCommandPerCode)
{
    EscCmdSet set;
    EscCmd page('P');
    page.SetValue("1");
    set.Add(page);
    page.SetValue("2");
    // The operator adds to the set itself, so the result need not be assigned. 'P' is already
    // there and only 'D' is new, which makes 2.
    set + page + EscCmd('D');
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set.GetRef(EscCmd('P'))->GetValue(), "1");  // the second Add left it alone
    EXPECT_EQ(set.GetRef(EscCmd('x')), nullptr);
    EXPECT_EQ(set.IsIn(EscCmd('D')), 1);

    EscCmd cmd('P');
    // SetValue returns the value it replaces, which is empty at first.
    EXPECT_EQ(cmd.SetValue("7"), "");
    EXPECT_EQ(cmd.SetValue("8"), "7");
    EXPECT_TRUE(cmd == EscCmd('P'));  // values are not compared
}

TEST(EscCmdSet, CopiesAreIndependent)
{
    auto source = std::make_unique<EscCmdSet>();
    source->Add(EscCmd('P'));
    source->GetRef(EscCmd('P'))->SetValue("3");
    EscCmdSet copy(*source);
    EscCmdSet assigned;
    // Gives the target a command of its own, which the assignment must drop: the count below is 1,
    // not 2.
    assigned.Add(EscCmd('Q'));
    assigned = *source;
    assigned = assigned;
    // The source goes before the checks, so the copies must own their commands.
    source.reset();
    EXPECT_EQ(copy.GetRef(EscCmd('P'))->GetValue(), "3");
    EXPECT_EQ(assigned.GetCount(), 1);
    EXPECT_EQ(assigned.GetRef(EscCmd('P'))->GetValue(), "3");
}

namespace {

// Counts destroyed implementations. It is shared by the whole program, so the fixture sets it back
// to 0 before each test.
int g_destroyed = 0;

struct CountedObject : CGdiObject {};

struct CountedImp : VkGDIObjectImp {
    ~CountedImp() override { ++g_destroyed; }
    CGdiObject* MakeGDIObject() override { return new CountedObject; }
};

// Create needs two overrides: the handle supplies the implementation, and that in turn supplies
// the object.
struct CountedHandle : VkGDIObject {
    VkGDIObjectImp* MakeVkGDIObjectImp() override { return new CountedImp; }
};

class GdiHandle : public ::testing::Test {
protected:
    void SetUp() override { g_destroyed = 0; }
};

}  // namespace

TEST_F(GdiHandle, LastCopyDeletesTheImplementation)
{
    auto first = std::make_unique<CountedHandle>();
    CGdiObject* object = first->Create();
    ASSERT_NE(object, nullptr);
    auto second = std::make_unique<CountedHandle>(*first);
    first.reset();
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(second->GetObject(), object);
    second.reset();
    EXPECT_EQ(g_destroyed, 1);
}

TEST_F(GdiHandle, AssignmentReleasesThePreviousShare)
{
    CountedHandle a, b;
    a.Create();
    b.Create();
    b = a;
    EXPECT_EQ(g_destroyed, 1);  // b's own was its last user
    EXPECT_EQ(b.GetObject(), a.GetObject());
    // Assigning a handle to itself, or to one with the same share, must not release anything.
    b = b;
    a = b;
    EXPECT_EQ(g_destroyed, 1);
}

// Handles without an implementation copy, assign and die safely; a second
// Create gives up the first implementation instead of leaking it.
TEST_F(GdiHandle, EmptyHandlesAndRepeatedCreate)
{
    {
        CountedHandle empty;
        CountedHandle copy(empty);
        CountedHandle target;
        target.Create();
        target = empty;
        EXPECT_EQ(g_destroyed, 1);
        EXPECT_EQ(target.GetObject(), nullptr);
        EXPECT_EQ(copy.GetObject(), nullptr);
    }
    CountedHandle twice;
    twice.Create();
    twice.Create();
    // One implementation went in the block above, the other with the second Create.
    EXPECT_EQ(g_destroyed, 2);
    EXPECT_NE(twice.GetObject(), nullptr);
}

TEST(VkBitmapHandle, SharesOneBitmap)
{
    VkBitmap bitmap;
    auto* made = dynamic_cast<CBitmap*>(bitmap.Create());
    ASSERT_NE(made, nullptr);
    VkBitmap copy(bitmap);
    EXPECT_EQ(copy.GetObject(), made);
}

TEST(PrintClasses, CreatableByName)
{
    for (const char* name : {"EscCmd", "EscCode", "EscCmdSet", "Line", "BorderLine", "TabList", "Page", "LinePrinter"}) {
        // The caller owns the object that is returned.
        std::unique_ptr<CObject> object(CRuntimeClass::CreateObject(name));
        ASSERT_NE(object, nullptr) << name;
        EXPECT_STREQ(object->GetRuntimeClass()->m_name, name);
    }
    std::unique_ptr<CObject> printer(CRuntimeClass::CreateObject("LinePrinter"));
    EXPECT_EQ(static_cast<LinePrinter*>(printer.get())->GetNrOfPages(), 0);
}
