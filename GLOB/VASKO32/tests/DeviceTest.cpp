/*
 * Checks how device managers hand out ids, find, iterate and destroy devices, and how device lists
 * share their entries. Devices are created through TestDeviceMgr::CreateDevice, belong to the
 * manager from then on, and raise a counter when they are destroyed. Manager iteration is driven
 * by a device and an id that the caller holds, while a VkDeviceList keeps its position itself.
 * List entries may stand in several lists, so the tests drop the lists in either order.
 */
#include "VASKO32/channel/VkChannel.h"
#include "VASKO32/config/XCfgManager.h"
#include "VASKO32/device/VkDevice.h"
#include "VASKO32/device/VkDeviceList.h"
#include "VASKO32/device/VkDeviceMgr.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Smallest usable device: fixed nominal values and one channel that it owns.
class TestDevice : public VkDevice {
public:
    TestDevice(XCfgManager* manager, int* destroyed) : VkDevice(manager), m_destroyed(destroyed)
    {
        m_channels.push_back(new VkChannel(nullptr, VkRange(0, 400)));
    }
    ~TestDevice() override
    {
        for (VkChannel* channel : m_channels)
            delete channel;
        // Counts in the manager that created the device, so the counter must still exist when the
        // device goes.
        ++*m_destroyed;
    }
    double GetNominalVoltage() override { return 230.0; }
    int GetNominalFrequency() override { return 50; }
    std::vector<VkChannel*>* GetActiveChannelList() override { return &m_channels; }

private:
    int* m_destroyed;
    std::vector<VkChannel*> m_channels;
};

class TestDeviceMgr : public VkDeviceMgr {
public:
    explicit TestDeviceMgr(XCfgManager* cfg) : m_cfg(cfg) {}
    ~TestDeviceMgr() override
    {
        VkDevice* device = nullptr;
        uint32_t id = 0;
        // Starts again at the first device after each removal, so no position has to survive
        // DestroyDevice. Doing this here and not in the base class matters: the devices write to
        // destroyed, a member of this class.
        for (GetFirstDevice(device, id); device; GetFirstDevice(device, id))
            DestroyDevice(id);
    }
    uint32_t CreateDevice(uint32_t id) override
    {
        // Returns the id actually given, which can differ from the one asked for.
        return AddDevice(new TestDevice(m_cfg, &destroyed), id);
    }
    std::string GetFileFilter() override { return "*.dev"; }
    uint32_t StartDataTransfer(VkDeviceList*) override { return 0; }
    uint32_t StopDataTransfer(VkDeviceList*) override { return 0; }

    int destroyed = 0;

private:
    XCfgManager* m_cfg;
};

using Entries = std::vector<std::pair<VkDevice*, uint32_t>>;

Entries Iterate(VkDeviceMgr& manager)
{
    Entries seen;
    VkDevice* device = nullptr;
    uint32_t id = 0;
    for (manager.GetFirstDevice(device, id); device; manager.GetNextDevice(device, id))
        seen.emplace_back(device, id);
    // At the end of a walk, and for an empty manager, the device is null and the id is back at 0.
    EXPECT_EQ(id, 0u);
    return seen;
}

class DeviceMgrTest : public ::testing::Test {
protected:
    // Declared before the manager and so destroyed after it, because the devices were built with a
    // pointer to it.
    XCfgManager cfg;
    TestDeviceMgr manager{&cfg};
};

TEST_F(DeviceMgrTest, AddDeviceTakesTheIdOrTheNextFreeAboveAll)
{
    struct Case {
        std::vector<std::pair<uint32_t, uint32_t>> requestedAndGiven;
    };
    // A free id is given as asked; 0 or a taken id gets the largest plus one. In the third row 7
    // is given, 0 becomes 8, 3 is free, and the second 3 becomes 9.
    const Case cases[] = {
        {{{0, 1}, {0, 2}}},
        {{{5, 5}, {5, 6}, {3, 3}}},
        {{{7, 7}, {0, 8}, {3, 3}, {3, 9}}},
        // No id above the largest one: the lowest free ids are given.
        {{{UINT32_MAX, UINT32_MAX}, {1, 1}, {0, 2}, {UINT32_MAX, 3}, {0, 4}}},
    };
    for (const Case& c : cases) {
        TestDeviceMgr devices(&cfg);
        std::vector<uint32_t> given;
        for (const auto& [requested, expected] : c.requestedAndGiven) {
            const uint32_t id = devices.CreateDevice(requested);
            EXPECT_EQ(id, expected) << "requested " << requested;
            given.push_back(id);
        }
        // A refused or doubled id would show here as a count below the number of requests.
        EXPECT_EQ(devices.GetCount(), static_cast<int>(given.size()));
        for (uint32_t id : given)
            EXPECT_NE(devices.GetDevice(id), nullptr) << id;
    }
}

TEST_F(DeviceMgrTest, UnknownIdsFindAndDestroyNothing)
{
    EXPECT_TRUE(manager.IsEmpty());
    EXPECT_EQ(Iterate(manager), Entries{});
    const uint32_t id = manager.CreateDevice(4);
    VkDevice* device = manager.GetDevice(id);
    ASSERT_EQ(device->GetActiveChannelList()->size(), 1u);
    EXPECT_EQ(device->GetActiveChannelList()->front()->GetRange().Max(), 400);
    EXPECT_EQ(manager.GetDevice(5), nullptr);
    // An unknown id is ignored, and the device with id 4 stays alive.
    manager.DestroyDevice(5);
    EXPECT_EQ(manager.destroyed, 0);
    manager.DestroyDevice(id);
    EXPECT_EQ(manager.destroyed, 1);
    EXPECT_TRUE(manager.IsEmpty());
}

TEST_F(DeviceMgrTest, ManagersIterateIndependentlyInIdOrder)
{
    TestDeviceMgr other(&cfg);
    // Created out of order on purpose: the walk below must give 2, 5, 9.
    for (uint32_t id : {9u, 2u, 5u})
        manager.CreateDevice(id);
    for (uint32_t id : {3u, 1u})
        other.CreateDevice(id);

    VkDevice* device = nullptr;
    uint32_t id = 0;
    VkDevice* otherDevice = nullptr;
    uint32_t otherId = 0;
    std::vector<uint32_t> ids, otherIds;
    manager.GetFirstDevice(device, id);
    other.GetFirstDevice(otherDevice, otherId);
    // The two walks take turns. If the managers shared a position, the ids of one would turn up in
    // the other or be skipped.
    while (device || otherDevice) {
        if (device) {
            ids.push_back(id);
            EXPECT_EQ(manager.GetDevice(id), device);
            manager.GetNextDevice(device, id);
        }
        if (otherDevice) {
            otherIds.push_back(otherId);
            other.GetNextDevice(otherDevice, otherId);
        }
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{2, 5, 9}));
    EXPECT_EQ(otherIds, (std::vector<uint32_t>{1, 3}));
}

TEST_F(DeviceMgrTest, DestroyingTheCurrentDeviceDoesNotDerailTheIteration)
{
    for (uint32_t id : {1u, 2u, 3u})
        manager.CreateDevice(id);
    VkDevice* device = nullptr;
    uint32_t id = 0;
    std::vector<uint32_t> ids;
    for (manager.GetFirstDevice(device, id); device; manager.GetNextDevice(device, id)) {
        ids.push_back(id);
        // From here on device points to a deleted object. GetNextDevice has to find the following
        // id without reading it.
        manager.DestroyDevice(id);
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_TRUE(manager.IsEmpty());
}

VkDeviceInfo* Info(uint32_t type, uint32_t id)
{
    // The caller does not delete the entry; the lists it is added to take care of it.
    return new VkDeviceInfo{type, id};
}

std::vector<uint32_t> Ids(VkDeviceList& list)
{
    std::vector<uint32_t> ids;
    // Moves the list's own position to the end, so a walk already under way on the same list would
    // be lost.
    for (VkDeviceInfo* info = list.GetFirst(); info; info = list.GetNext())
        ids.push_back(info->GetID());
    return ids;
}

TEST(VkDeviceListTest, TypedSubListSharesEntriesWhicheverListGoesFirst)
{
    for (bool fullListFirst : {true, false}) {
        auto full = std::make_unique<VkDeviceList>();
        full->Add(Info(1, 10));
        full->Add(Info(2, 20));
        full->Add(Info(1, 30));
        auto sub = std::make_unique<VkDeviceList>();
        sub->Add(Info(3, 5));
        // Adds the entries of type 1, ids 10 and 30, behind what the sub list already holds; 20 is
        // left out.
        full->GetTypedSubList(1, sub.get());

        EXPECT_EQ(Ids(*sub), (std::vector<uint32_t>{5, 10, 30}));
        // Sets the position to id 5, so that GetNext gives id 10, the first entry of the full
        // list.
        sub->GetFirst();
        EXPECT_EQ(sub->GetNext(), full->GetFirst()) << "the same entry, not a copy";
        EXPECT_EQ(full->GetCount(), 3);

        (fullListFirst ? full : sub).reset();
        // The remaining list is read after the other is gone, so the shared entries must not have
        // been deleted with it.
        VkDeviceList& left = fullListFirst ? *sub : *full;
        EXPECT_EQ(Ids(left).size(), static_cast<size_t>(left.GetCount()));
        // Type 3 belongs to the entry the sub list had before; the full list begins with type 1.
        EXPECT_EQ(left.GetFirst()->GetType(), fullListFirst ? 3u : 1u);
    }
}

TEST(VkDeviceListTest, SubListIntoTheListItselfAppendsItsOwnEntries)
{
    // Some of these sizes fill the list's storage, so that appending moves it.
    for (uint32_t count : {1u, 2u, 3u, 8u, 31u, 32u, 33u}) {
        VkDeviceList list;
        std::vector<uint32_t> expected;
        for (uint32_t id = 1; id <= count; ++id) {
            // Odd ids get type 1 and even ids type 0. With count 3 the result is 1, 2, 3, 1, 3.
            list.Add(Info(id % 2, id));
            expected.push_back(id);
        }
        for (uint32_t id = 1; id <= count; id += 2)
            expected.push_back(id);
        // Source and target are the same list, so the appended entries must not be visited again,
        // or the call would not end.
        list.GetTypedSubList(1, &list);
        EXPECT_EQ(Ids(list), expected) << count;
    }
}

TEST(VkDeviceListTest, SubListOfAbsentTypeLeavesTheOutputAsItWas)
{
    VkDeviceList full, sub;
    EXPECT_TRUE(full.IsEmpty());
    EXPECT_EQ(full.GetFirst(), nullptr);
    full.Add(Info(1, 10));
    sub.Add(Info(2, 20));
    // No entry has type 7, and the output is neither cleared nor extended.
    full.GetTypedSubList(7, &sub);
    EXPECT_EQ(Ids(sub), std::vector<uint32_t>{20});
}

}  // namespace
