/*
 * Checks that a scoped lock gives back exactly the entries it made, whatever mix of Lock and
 * Unlock calls came before its end. The test thread holds the section once itself, so one leave
 * too many would let another thread in too early, and one too few would keep it out after the
 * final Unlock.
 */
#include "WVS/sync/StackCS.h"

#include <gtest/gtest.h>

#include <thread>
#include <type_traits>

namespace {

// Needs a second thread, because the owner can enter its section again.
bool OtherThreadCanEnter(CCriticalSection& section)
{
    bool entered = false;
    std::thread other([&] {
        entered = section.TryLock();
        if (entered)
            section.Unlock();
    });
    other.join();
    return entered;
}

}  // namespace

TEST(StackCS, LeavesTheSectionAsOftenAsItEnteredIt)
{
    static_assert(!std::is_copy_assignable_v<CStackCS>);

    struct Case {
        int locks;
        int unlocks;
    };
    const Case cases[] = {{0, 0}, {2, 0}, {1, 1}, {0, 1}, {0, 3}, {2, 5}};
    for (const Case& c : cases) {
        CCriticalSection section;
        section.Lock();  // held by this thread apart from the scoped lock
        {
            CStackCS lock(section);
            for (int i = 0; i < c.locks; ++i)
                lock.Lock();
            for (int i = 0; i < c.unlocks; ++i)
                lock.Unlock();
            EXPECT_FALSE(OtherThreadCanEnter(section));
        }
        EXPECT_FALSE(OtherThreadCanEnter(section)) << c.locks << " " << c.unlocks;
        section.Unlock();
        EXPECT_TRUE(OtherThreadCanEnter(section)) << c.locks << " " << c.unlocks;
    }
}
