/*
 * Checks the stored form of configuration trees: managers and nodes are written to a byte vector,
 * compared with literal bytes, and loaded again into another manager. Store and Load wrap the
 * archive, so a test passes just the call to make on it. The last tests feed in cut or
 * contradictory bytes and expect a CArchiveException with nothing left behind. Ownership runs
 * through all of it: nodes that a test registers stay the test's concern, while nodes made by
 * loading must be deleted through the manager that received them, each exactly once.
 */
#include "PLATFORM/archive/Archive.h"
#include "VASKO32/config/XCfgData.h"
#include "VASKO32/config/XCfgManager.h"

#include "ByteVector.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using vaskotest::Bytes;
using vaskotest::operator+;
using Nodes = std::vector<XCfgData*>;

// A node class of its own, stored under its own name and schema.
class CfgTestNode : public XCfgData {
    ZEB_DECLARE_CLASS(CfgTestNode)
public:
    CfgTestNode(const char* name, int32_t value) : XCfgData(0, name), m_value(value) {}
    void Serialize(CArchive& ar) override
    {
        // The base part goes first in both directions; reading in another order than writing would
        // take the value from the wrong bytes.
        XCfgData::Serialize(ar);
        if (ar.IsStoring())
            ar << m_value;
        else
            ar >> m_value;
    }
    int32_t m_value = 0;

protected:
    // Leaves m_value at 0 until Serialize reads the stored one; tests build their nodes with the
    // other constructor.
    CfgTestNode() = default;
};

}  // namespace

// Schema 2 gives the round trip a class whose schema differs from that of the plain nodes.
ZEB_IMPLEMENT_SERIAL(CfgTestNode, XCfgData, 2)

namespace {

// Appends the characters alone, without length or terminator, so the byte lists must state the
// length themselves. Bytes is an alias of a standard vector, hence argument-dependent lookup does
// not reach vaskotest, and the overload for two Bytes has to be named by the using declaration
// above.
Bytes operator+(Bytes head, const std::string& text)
{
    head.insert(head.end(), text.begin(), text.end());
    return head;
}

Bytes Store(const std::function<void(CArchive&)>& serialize)
{
    Bytes bytes;
    CArchive ar(bytes, CArchive::store);
    serialize(ar);
    // Closed before the return: the archive is destroyed only after the result has been taken from
    // the vector, too late for anything it might still write.
    ar.Close();
    return bytes;
}

// Takes the bytes by value, so that the archive works on a copy and the constant tables can be
// loaded repeatedly. An exception from the archive passes through to the caller, which the tests
// for damaged input rely on.
void Load(Bytes bytes, const std::function<void(CArchive&)>& serialize)
{
    CArchive ar(bytes, CArchive::load);
    serialize(ar);
}

// Deletes every node reachable from the lists of a manager that loaded them.
void DeleteLoaded(XCfgManager& manager)
{
    // A std::function because the lambda calls itself. Children are dropped before their parent,
    // whose child list is needed until then.
    std::function<void(XCfgData*)> drop = [&](XCfgData* node) {
        for (XCfgData* child : node->GetChildren())
            drop(child);
        delete node;
    };
    for (XCfgData* node : manager.GetDynList())
        drop(node);
    manager.UnRegisterAll();
}

// The 0x08 is the length of the class name that follows, low byte first. The header is 14 bytes
// long, a size on which the cut position in a later test depends.
const Bytes kClassHeader = Bytes{0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00} + std::string("XCfgData");

class CfgArchiveTest : public ::testing::Test {
protected:
    ~CfgArchiveTest() override
    {
        // The nodes in this manager are merely unregistered, since the tests own them. Those in
        // the other one were made by loading and are deleted, first the dynamic trees, then the
        // defaults. A test that puts a node of its own into that manager must therefore take it
        // out before it ends.
        manager.UnRegisterAll();
        DeleteLoaded(loaded);
        loaded.FreeAllDefCfgData();
    }

    XCfgManager manager;
    XCfgManager loaded;
};

TEST_F(CfgArchiveTest, ManagerStoresAndLoadsTreesByteForByte)
{
    XCfgData device(0, "Ger\xE4t");
    XCfgData rootA(0, "A"), childB(0, "B");
    struct Case {
        const char* what;
        std::function<void(XCfgManager&)> build;
        Bytes bytes;
    };
    // In the second case the class name appears just once: the child is of the same class as its
    // root, so the archive refers back to the header already written.
    const Case cases[] = {
        {"one node",
         [&](XCfgManager& m) { m.RegisterDyn(&device, nullptr, nullptr); },
         Bytes{0x00, 0x00, 0x01, 0x00} + kClassHeader +
             Bytes{0x05, 0x47, 0x65, 0x72, 0xE4, 0x74, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"root with child",
         [&](XCfgManager& m) {
             m.RegisterDyn(&rootA, nullptr, nullptr);
             m.RegisterDyn(&childB, &rootA, nullptr);
         },
         Bytes{0x00, 0x00, 0x01, 0x00} + kClassHeader +
             Bytes{0x01, 0x41, 0x00, 0x00, 0x01, 0x00, 0x01, 0x80, 0x01, 0x42, 0x02, 0x00,
                   0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XCfgManager source;
        c.build(source);
        EXPECT_EQ(Store([&](CArchive& ar) { source.Serialize(ar); }), c.bytes);

        XCfgManager target;
        Load(c.bytes, [&](CArchive& ar) { target.Serialize(ar); });
        ASSERT_EQ(target.GetDynList().size(), 1u);
        XCfgData* root = target.GetDynList()[0];
        // Loading rebuilds the links between parent and child but does not register the nodes, so
        // their manager stays null.
        EXPECT_EQ(root->GetManager(), nullptr);
        EXPECT_EQ(root->GetParent(), nullptr);
        for (XCfgData* child : root->GetChildren()) {
            EXPECT_EQ(child->GetParent(), root);
            EXPECT_EQ(child->GetManager(), nullptr);
        }
        // Storing the loaded tree again must give the same bytes, which shows that loading lost
        // nothing.
        EXPECT_EQ(Store([&](CArchive& ar) { target.Serialize(ar); }), c.bytes);
        DeleteLoaded(target);
        // The nodes live outside the loop, so they have to be released before this manager goes
        // away.
        source.UnRegisterAll();
    }
}

TEST_F(CfgArchiveTest, ManagerItselfStoresAsAnObject)
{
    XCfgData node(0, "N");
    manager.RegisterDef(&node, nullptr, nullptr);
    // Storing through the operator puts the manager's own class header in front; calling Serialize
    // directly, as the test above does, writes the contents alone.
    const Bytes bytes = Store([&](CArchive& ar) { ar << &manager; });
    const Bytes expected = Bytes{0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00} + std::string("XCfgManager") +
                           Bytes{0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00} +
                           std::string("XCfgData") +
                           Bytes{0x01, 0x4E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(bytes, expected);

    std::unique_ptr<XCfgManager> back;
    Load(bytes, [&](CArchive& ar) {
        XCfgManager* object = nullptr;
        ar >> object;
        back.reset(object);
    });
    ASSERT_EQ(back->GetDefList().size(), 1u);
    EXPECT_EQ(back->GetDefList()[0]->GetName(), "N");
    // The smart pointer owns the manager alone; its node is deleted by hand while the manager
    // still exists.
    delete back->GetDefList()[0];
}

TEST_F(CfgArchiveTest, StringIdNamesRoundTrip)
{
    struct Case {
        uint16_t id;
        Bytes name;
    };
    // After the marker 0xFF the id follows low byte first: 5000 is 0x1388 and gives 88 13. The
    // other ids contain zero bytes or the top bit, which must neither end the name nor change the
    // number.
    const Case cases[] = {
        {5000, {0x03, 0xFF, 0x88, 0x13}},
        {0x1300, {0x03, 0xFF, 0x00, 0x13}},
        {0x8000, {0x03, 0xFF, 0x00, 0x80}},
        {0, {0x03, 0xFF, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        XCfgManager source;
        XCfgData node(0, nullptr);
        node.SetName(c.id);
        source.RegisterDyn(&node, nullptr, nullptr);
        const Bytes bytes = Store([&](CArchive& ar) { source.Serialize(ar); });
        const Bytes expected = Bytes{0x00, 0x00, 0x01, 0x00} + kClassHeader + c.name +
                               Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
        EXPECT_EQ(bytes, expected) << c.id;

        XCfgManager target;
        Load(bytes, [&](CArchive& ar) { target.Serialize(ar); });
        EXPECT_EQ(Store([&](CArchive& ar) { target.Serialize(ar); }), bytes) << c.id;
        DeleteLoaded(target);
        source.UnRegisterAll();
    }
}

TEST_F(CfgArchiveTest, ShortStringIdNameOfOlderFilesReadsItsId)
{
    // An id below 0x100 ends its name early: FF 20 stands for string 0x20.
    XCfgData node(0, "\xFF\x20");
    XCfgData same(0, nullptr);
    same.SetName(uint16_t{0x20});
    EXPECT_EQ(node.GetName(), same.GetName());
}

TEST_F(CfgArchiveTest, DerivedNodeClassRoundTrips)
{
    // Allocated with new because the defaults are freed through FreeAllDefCfgData, whereas the
    // plain node stays on the stack.
    auto* special = new CfgTestNode("Special", 1234);
    XCfgData plain(0, "Plain");
    manager.RegisterDyn(&plain, nullptr, nullptr);
    // The node is now reachable in two ways, as the default of id 77 and as a child of the plain
    // node. Loading has to yield one object for both.
    manager.SetDefCfgData(77, special, &plain);

    const Bytes bytes = Store([&](CArchive& ar) { manager.Serialize(ar); });
    Load(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });

    auto* back = dynamic_cast<CfgTestNode*>(loaded.GetDefCfgData(77));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_value, 1234);
    EXPECT_TRUE(loaded.GetDefList().empty());
    ASSERT_EQ(loaded.GetDynList().size(), 1u);
    EXPECT_EQ(loaded.GetDynList()[0]->GetChildren(), Nodes{back}) << "one object, shared";
    EXPECT_EQ(back->GetParent(), loaded.GetDynList()[0]);
    // Deletes the root alone and not its child, unlike DeleteLoaded: the child is also the default
    // of id 77 and is freed with the defaults by the fixture, so deleting it here would free it
    // twice.
    for (XCfgData* node : loaded.GetDynList())
        delete node;
    loaded.UnRegisterAll();
    manager.UnRegister(special);
    manager.FreeAllDefCfgData();
}

TEST_F(CfgArchiveTest, StoringDefaultsAndDynamicNodesKeepsThem)
{
    XCfgData dyn(0, "Dyn");
    auto* def = new XCfgData(0, nullptr);
    manager.RegisterDyn(&dyn, nullptr, nullptr);
    manager.SetDefCfgData(3100, def, nullptr);

    // The two halves go into separate archives, and storing them must leave lists, map and manager
    // links as they were.
    const Bytes defBytes = Store([&](CArchive& ar) { manager.SerializeDef(ar); });
    const Bytes dynBytes = Store([&](CArchive& ar) { manager.SerializeDyn(ar); });
    EXPECT_EQ(manager.GetDynList(), Nodes{&dyn});
    EXPECT_EQ(manager.GetDefList(), Nodes{def});
    EXPECT_EQ(manager.GetDefCfgData(3100), def);
    EXPECT_EQ(def->GetManager(), &manager);

    // Loading replaces what the lists held.
    auto* oldDef = new XCfgData(0, "old");
    XCfgData oldDyn(0, "old");
    loaded.SetDefCfgData(1, oldDef, nullptr);
    loaded.RegisterDyn(&oldDyn, nullptr, nullptr);
    // The old dynamic node is on the stack, so loading may drop it from the list but must not
    // delete it.
    Load(defBytes, [&](CArchive& ar) { loaded.SerializeDef(ar); });
    Load(dynBytes, [&](CArchive& ar) { loaded.SerializeDyn(ar); });
    EXPECT_EQ(loaded.GetDefCfgData(1), nullptr);
    ASSERT_NE(loaded.GetDefCfgData(3100), nullptr);
    EXPECT_EQ(loaded.GetDefList(), Nodes{loaded.GetDefCfgData(3100)});
    ASSERT_EQ(loaded.GetDynList().size(), 1u);
    EXPECT_EQ(loaded.GetDynList()[0]->GetName(), "Dyn");

    manager.FreeAllDefCfgData();
}

TEST_F(CfgArchiveTest, FailedLoadLeavesNothingOfIt)
{
    // A root with a child, the child taken by the map, then the map cut short.
    const Bytes tree = Bytes{0x00, 0x00, 0x01, 0x00} + kClassHeader +
                       Bytes{0x01, 0x41, 0x00, 0x00, 0x01, 0x00, 0x01, 0x80, 0x01, 0x42, 0x02, 0x00, 0x00, 0x00,
                             0x02, 0x00, 0x05, 0x00, 0x03, 0x00, 0x06, 0x00};
    // Registered before the load to show that a failure keeps the earlier contents.
    XCfgData mine(0, "mine");
    loaded.RegisterDyn(&mine, nullptr, nullptr);
    EXPECT_THROW(Load(tree, [&](CArchive& ar) { loaded.Serialize(ar); }), CArchiveException);
    EXPECT_EQ(loaded.GetDynList(), Nodes{&mine});
    // The entry for id 5 was read completely before the data ran out, yet it must not stay in the
    // map.
    EXPECT_EQ(loaded.GetDefCfgData(5), nullptr);
    // The node is on the stack and has to leave the list before the fixture deletes what it finds
    // there.
    loaded.UnRegisterAll();

    // The same inside a manager stored as an object: the archive deletes the
    // manager, so only the manager can free the nodes.
    const Bytes object = Bytes{0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00} + std::string("XCfgManager") +
                         Bytes{0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00} + std::string("XCfgData") +
                         Bytes{0x01, 0x41, 0x00, 0x00, 0x01, 0x00, 0x03, 0x80, 0x01, 0x42, 0x04, 0x00, 0x00, 0x00,
                               0x02, 0x00, 0x05, 0x00, 0x05, 0x00, 0x06, 0x00};
    // The delete matters only if the read should succeed; normally the exception comes first.
    EXPECT_THROW(Load(object, [&](CArchive& ar) { delete ar.ReadObjectOf<XCfgManager>(); }), CArchiveException);
}

TEST_F(CfgArchiveTest, DamagedArchivesAreRefused)
{
    // A valid archive from which the cut cases are made. Keeping 19 bytes leaves the 4 leading
    // ones, the 14 of the class header and the name's length, but not the name.
    const Bytes oneNode = Bytes{0x00, 0x00, 0x01, 0x00} + kClassHeader +
                          Bytes{0x01, 0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Besides cut data, the cases cover links that would break ownership: a cycle would make a
    // recursive walk such as DeleteLoaded endless, and a node held in two places could be deleted
    // twice.
    const Case cases[] = {
        {"cut in a node", Bytes(oneNode.begin(), oneNode.begin() + 19)},
        {"map missing", Bytes(oneNode.begin(), oneNode.end() - 2)},
        {"unknown class",
         Bytes{0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x03, 0x00} + std::string("Xyz")},
        {"child of another class",
         Bytes{0x00, 0x00, 0x01, 0x00} + kClassHeader +
             Bytes{0x01, 0x41, 0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00} +
             std::string("XCfgManager") + Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"id twice in the map",
         Bytes{0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x05, 0x00} + kClassHeader +
             Bytes{0x01, 0x41, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x02, 0x00}},
        {"one node under two ids",
         Bytes{0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x05, 0x00} + kClassHeader +
             Bytes{0x01, 0x41, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x02, 0x00}},
        {"map takes a node of a list twice",
         Bytes{0x01, 0x00} + kClassHeader +
             Bytes{0x01, 0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x05, 0x00, 0x02, 0x00, 0x06,
                   0x00, 0x02, 0x00}},
        {"node is its own child",
         Bytes{0x00, 0x00, 0x01, 0x00} + kClassHeader + Bytes{0x01, 0x41, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00}},
        {"node is its parent's child",
         Bytes{0x00, 0x00, 0x01, 0x00} + kClassHeader +
             Bytes{0x01, 0x41, 0x00, 0x00, 0x01, 0x00, 0x01, 0x80, 0x01, 0x42, 0x02, 0x00, 0x01, 0x00, 0x02,
                   0x00, 0x00, 0x00}},
        {"node of another tree as child",
         Bytes{0x00, 0x00, 0x02, 0x00} + kClassHeader +
             Bytes{0x01, 0x41, 0x00, 0x00, 0x00, 0x00, 0x01, 0x80, 0x01, 0x42, 0x00, 0x00, 0x01, 0x00, 0x02,
                   0x00, 0x00, 0x00}},
        {"cut after a child",
         Bytes{0x00, 0x00, 0x01, 0x00} + kClassHeader +
             Bytes{0x01, 0x41, 0x00, 0x00, 0x02, 0x00, 0x01, 0x80, 0x01, 0x42, 0x02, 0x00, 0x00, 0x00, 0x00}},
        {"parent read as a new node",
         Bytes{0x00, 0x00, 0x01, 0x00} + kClassHeader +
             Bytes{0x01, 0x41, 0x01, 0x80, 0x01, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"good child before a bad one",
         Bytes{0x00, 0x00, 0x01, 0x00} + kClassHeader +
             Bytes{0x01, 0x41, 0x00, 0x00, 0x02, 0x00, 0x01, 0x80, 0x01, 0x42, 0x02, 0x00, 0x00, 0x00, 0x02,
                   0x00}},
    };
    for (const Case& c : cases) {
        XCfgManager target;
        EXPECT_THROW(Load(c.bytes, [&](CArchive& ar) { target.Serialize(ar); }), CArchiveException)
            << c.what;
        // The cleanup runs after a refused load too, so nodes left half linked in the manager
        // would be walked and freed here.
        DeleteLoaded(target);
        target.FreeAllDefCfgData();
    }
}

}  // namespace
