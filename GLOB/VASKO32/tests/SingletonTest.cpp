/*
 * Checks singletons that are made on the first request for their runtime class and found again
 * until they are deleted. Deleting one frees its place, so the next request makes a new object,
 * and a class that is no singleton gives null. What happens at program exit is watched in child
 * processes, where the destructors write names to stderr and the parent compares the text.
 */
#include "VASKO32/singleton/VkSingleton.h"
#include "VASKO32/update/RbUpdateReceiver.h"
#include "VASKO32/update/RbUpdateSender.h"
#include "VASKO32/value/VkRange.h"

#include "LogToTempFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Set in the children of the exit tests: each deletion shows on stderr there.
bool g_reportDeletion = false;

void ReportDeletion(const std::string& name)
{
    // The write call goes past the stream buffers, so the text appears in the order of the
    // deletions even while the program is shutting down.
    if (g_reportDeletion) {
        const std::string text = "gone:" + name + ";";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    }
}

class FirstSingleton : public VkSingleton {
    ZEB_DECLARE_CLASS(FirstSingleton)
public:
    static inline int made = 0;
protected:
    FirstSingleton() { ++made; }
    // Protected, yet the tests can delete the object through a VkSingleton pointer: access is
    // checked on the static type, and the virtual destructor leads here.
    ~FirstSingleton() override { ReportDeletion("first"); }
};
ZEB_IMPLEMENT_SERIAL(FirstSingleton, VkSingleton, CRuntimeClass::kNoSchema)

class SecondSingleton : public VkSingleton {
    ZEB_DECLARE_CLASS(SecondSingleton)
protected:
    ~SecondSingleton() override { ReportDeletion("second"); }
};
ZEB_IMPLEMENT_SERIAL(SecondSingleton, VkSingleton, CRuntimeClass::kNoSchema)

VkSingleton* First()
{
    return VkSingleton::Instance(&FirstSingleton::runtimeClass);
}

VkSingleton* Second()
{
    return VkSingleton::Instance(&SecondSingleton::runtimeClass);
}

class SingletonTest : public LogToTempFileTest {
};

TEST_F(SingletonTest, OneObjectPerClassMadeAnewAfterDeletion)
{
    // The counter is static and keeps its value between tests, so it starts again from 0 here.
    FirstSingleton::made = 0;
    VkSingleton* first = First();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsKindOf(&FirstSingleton::runtimeClass));
    EXPECT_EQ(First(), first);
    EXPECT_EQ(FirstSingleton::made, 1);

    VkSingleton* second = Second();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->IsKindOf(&SecondSingleton::runtimeClass));

    delete first;
    VkSingleton* again = First();
    ASSERT_NE(again, nullptr);
    // The count proves that a new object was made. Comparing pointers would not do, since the new
    // object may get the address of the deleted one.
    EXPECT_EQ(FirstSingleton::made, 2);
    EXPECT_EQ(Second(), second);
    // Both are deleted so that a later test in this process starts without them.
    delete again;
    delete second;
}

TEST_F(SingletonTest, ClassesThatAreNoSingletonsGiveNull)
{
    const CRuntimeClass* const classes[] = {nullptr, &VkRange::runtimeClass,
                                            &RbUpdateReceiver::runtimeClass};
    for (const CRuntimeClass* cls : classes)
        EXPECT_EQ(VkSingleton::Instance(cls), nullptr) << (cls ? cls->m_name : "null");
}

TEST_F(SingletonTest, PublisherReachesItsReceivers)
{
    struct Listener : RbUpdateReceiver {
        using RbUpdateReceiver::RbUpdateReceiver;
        void OnUpdateReceived(int code) override { heard = code; }
        // Starts at -1 so that the reported code 0 differs from no report at all.
        int heard = -1;
    };
    VkSingleton* first = First();
    Listener listener(first->GetPublisher(), 0);
    first->GetPublisher()->ReportUpdate(0);
    EXPECT_EQ(listener.heard, 0);
    delete first;  // the listener stays, detached
}

TEST(SingletonExitTest, CleanerDeletesTheLastSingletonAtExit)
{
    // The flag is set inside the child, so the parent stays quiet. The first name comes from the
    // delete, the second from the cleaner at exit. The pattern is anchored at both ends, so a
    // missing or repeated deletion fails the test.
    EXPECT_EXIT(
        {
            g_reportDeletion = true;
            VkSingleton* first = First();
            Second();
            delete first;  // earlier singletons are their owners' to delete
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^gone:first;gone:second;$");
}

TEST(SingletonExitTest, DeletedSingletonIsNotDeletedAgainAtExit)
{
    // The second singleton is the last one made and would be left to the cleaner. Once deleted by
    // hand, its name must appear a single time and nothing may follow the first one's.
    EXPECT_EXIT(
        {
            g_reportDeletion = true;
            VkSingleton* first = First();
            delete Second();
            delete first;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^gone:second;gone:first;$");
}

}  // namespace
