/*
 * Checks the registry that gives out nonzero 32-bit ids for object pointers and finds the pointer
 * again until its id is removed. One test follows single ids through their life, the other
 * registers, looks up and removes from four threads at once.
 */
#include "PLATFORM/system/ObjectIds.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

TEST(ObjectIds, RegisterLookUpRemove)
{
    int a = 0, b = 0;
    const uint32_t idA = plat::RegisterObjectId(&a);
    const uint32_t idB = plat::RegisterObjectId(&b);
    ASSERT_NE(idA, 0u);
    ASSERT_NE(idB, 0u);
    EXPECT_NE(idA, idB);
    EXPECT_EQ(plat::LookupObjectId(idA), &a);
    EXPECT_EQ(plat::LookupObjectId(idB), &b);
    EXPECT_EQ(plat::LookupObjectId(0), nullptr);

    // The result tells whether the id was still registered, so removing it twice gives false the
    // second time.
    EXPECT_TRUE(plat::RemoveObjectId(idA));
    EXPECT_FALSE(plat::RemoveObjectId(idA));
    EXPECT_EQ(plat::LookupObjectId(idA), nullptr);
    EXPECT_EQ(plat::LookupObjectId(idB), &b);

    // A removed id is not handed out again at once.
    const uint32_t idC = plat::RegisterObjectId(&a);
    EXPECT_NE(idC, idA);
    plat::RemoveObjectId(idB);
    plat::RemoveObjectId(idC);
}

TEST(ObjectIds, ThreadsGetDistinctIds)
{
    constexpr int kThreads = 4, kEach = 2000;
    std::mutex mutex;
    std::set<uint32_t> all;
    std::vector<std::thread> threads;
    std::vector<int> objects(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::vector<uint32_t> mine;
            for (int i = 0; i < kEach; ++i) {
                mine.push_back(plat::RegisterObjectId(&objects[t]));
                EXPECT_EQ(plat::LookupObjectId(mine.back()), &objects[t]);
            }
            for (uint32_t id : mine)
                EXPECT_TRUE(plat::RemoveObjectId(id));
            // Only the merge is locked; the registry calls above run against those of the other
            // threads.
            std::lock_guard lock(mutex);
            all.insert(mine.begin(), mine.end());
        });
    for (std::thread& t : threads)
        t.join();
    // Threads may remove their ids while others still register, so 8000 distinct ids also show
    // that none was reused during the run.
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));
    EXPECT_EQ(all.count(0), 0u);
}
