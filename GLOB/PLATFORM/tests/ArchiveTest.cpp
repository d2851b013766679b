/*
 * Pins down the byte format of CArchive and what it refuses, by storing and loading small trees of
 * nodes in memory and, at the end, through a descriptor. Store and Load handle a count followed by
 * that many node references, and the expected bytes are spelled out with Hex and Ascii. Classes
 * and objects share one run of indices, given in order of first appearance, so in many examples
 * the class is 1 and the first node 2. The static counter live shows whether a refused archive
 * left nodes behind, which works only if the tests free what they make.
 */
#include "PLATFORM/archive/Archive.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A configuration node as the configuration manager stores it: its name, its
// parent as a reference and its children as a count plus references.
class XCfgData : public CObject {
    ZEB_DECLARE_CLASS(XCfgData)

    XCfgData() { ++live; }
    // Delegates to the default constructor so that the node is counted once. A node with a parent
    // is owned by it from here on, which is why tests may call new and drop the pointer.
    explicit XCfgData(std::string nodeName, XCfgData* parentNode = nullptr) : XCfgData()
    {
        name = std::move(nodeName);
        parent = parentNode;
        if (parent)
            parent->children.push_back(this);
    }
    ~XCfgData() override
    {
        // Deletes the whole subtree, so a child must not be deleted separately while its parent
        // still lists it.
        for (XCfgData* child : children)
            delete child;
        --live;
    }

    void Serialize(CArchive& ar) override
    {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            // Both branches must keep the same order: name, parent, child count, children. When a
            // root is stored first, the parent written by its child is already known and becomes a
            // mere back reference.
            ar << name << parent;
            ar.WriteCount(static_cast<uint32_t>(children.size()));
            for (XCfgData* child : children)
                ar << child;
        } else {
            loadedSchema = ar.GetObjectSchema();
            ar >> name >> parent;
            for (uint32_t n = ar.ReadCount(); n > 0; --n) {
                // The slot starts as null so that deleting this node is harmless if reading the
                // child throws. The parent's list is filled only here; a loaded child takes its
                // parent from the archive and does not add itself.
                children.push_back(nullptr);
                ar >> children.back();
            }
        }
    }

    // Nodes alive now, derived ones included, since their constructors and destructors run through
    // this class.
    static inline int live = 0;
    std::string name;
    XCfgData* parent = nullptr;
    std::vector<XCfgData*> children;
    // Stays 0 until a load sets it, so a test can tell that the schema came from the archive.
    uint16_t loadedSchema = 0;
};

// A derived node, stored under its own class name.
class XCfgLeaf : public XCfgData {
    ZEB_DECLARE_CLASS(XCfgLeaf)
    XCfgLeaf() = default;
    explicit XCfgLeaf(XCfgData* parentNode) : XCfgData("", parentNode) {}
};

// Made by name but never stored.
class Unsaved : public XCfgData {
    ZEB_DECLARE_CLASS(Unsaved)
};

// Registered but never expected where a node is.
class Other : public CObject {
    ZEB_DECLARE_CLASS(Other)
};

}  // namespace

ZEB_IMPLEMENT_SERIAL(XCfgData, CObject, 1)
ZEB_IMPLEMENT_SERIAL(XCfgLeaf, XCfgData, 1)
ZEB_IMPLEMENT_SERIAL(Unsaved, XCfgData, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_SERIAL(Other, CObject, 1)

namespace {

using Bytes = std::vector<uint8_t>;

// Turns blank-separated hexadecimal numbers into bytes. A lone "|" is skipped and serves only to
// group fields for the reader, so it needs blanks on both sides.
Bytes Hex(const std::string& text)
{
    Bytes bytes;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        if (token != "|")
            bytes.push_back(static_cast<uint8_t>(std::stoul(token, nullptr, 16)));
    }
    return bytes;
}

Bytes Ascii(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The top-level list of nodes as the configuration manager keeps it. Owns the
// nodes without parent; children belong to their parents.
struct NodeList {
    // A node with a parent is not freed through its own entry; its root must be listed too, or the
    // tree stays alive and upsets the live counter.
    std::vector<XCfgData*> entries;

    NodeList() = default;
    NodeList(std::initializer_list<XCfgData*> nodes) : entries(nodes) {}
    // A copy would delete the same roots a second time.
    NodeList(const NodeList&) = delete;
    ~NodeList()
    {
        // Roots are collected before the first delete: with a root and its child listed, deleting
        // the root at once would free the child whose parent is looked at next. The set also keeps
        // a root listed twice from being deleted twice.
        std::set<XCfgData*> roots;
        for (XCfgData* node : entries) {
            if (node && !node->parent)
                roots.insert(node);
        }
        for (XCfgData* root : roots)
            delete root;
    }
};

Bytes Store(const NodeList& list)
{
    Bytes bytes;
    CArchive ar(bytes, CArchive::store);
    ar.WriteCount(static_cast<uint32_t>(list.entries.size()));
    for (XCfgData* node : list.entries)
        ar << node;
    return bytes;
}

// Takes its own copy, so constants and temporaries can be passed. If reading throws, the nodes
// loaded so far are already in the list, and its destructor frees them.
void Load(Bytes bytes, NodeList& list)
{
    CArchive ar(bytes, CArchive::load);
    for (uint32_t n = ar.ReadCount(); n > 0; --n)
        list.entries.push_back(ar.ReadObjectOf<XCfgData>());
}

// One entry; a new class with schema 1 and an 8-byte name; then the node's 5-byte name, a null
// parent and no children. The E4 is a single byte, so text is stored as it is, without conversion.
const Bytes kGeraet = Hex("01 00 | FF FF 01 00 08 00 58 43 66 67 44 61 74 61 | 05 47 65 72 E4 74 | 00 00 | 00 00");

}  // namespace

TEST(Archive, StoresAndLoadsANodeByteForByte)
{
    {
        NodeList list{new XCfgData("Ger\xE4t")};
        EXPECT_EQ(Store(list), kGeraet);
    }
    NodeList loaded;
    Load(kGeraet, loaded);
    ASSERT_EQ(loaded.entries.size(), 1u);
    const XCfgData* node = loaded.entries[0];
    EXPECT_EQ(node->name, "Ger\xE4t");
    EXPECT_EQ(node->parent, nullptr);
    EXPECT_TRUE(node->children.empty());
    EXPECT_EQ(node->loadedSchema, 1);
}

TEST(Archive, SharedObjectsAreWrittenOnceAndReferredBack)
{
    // Index 1 is the class, 2 the root and 3 the child. The child's tag 01 80 is 0x8001, the class
    // index with the top bit set, meaning a new object of a known class; without that bit an index
    // refers back to an object.
    const Bytes expected = Hex("02 00")                                          // two entries
                           + Hex("FF FF 01 00 08 00") + Ascii("XCfgData")           // class 1
                           + Hex("01") + Ascii("R") + Hex("00 00 | 01 00")          // object 2, one child
                           + Hex("01 80 | 01") + Ascii("A") + Hex("02 00 | 00 00")  // object 3, parent 2
                           + Hex("03 00");                                        // the child again
    {
        auto* root = new XCfgData("R");
        NodeList list{root, new XCfgData("A", root)};
        EXPECT_EQ(Store(list), expected);
    }
    NodeList loaded;
    Load(expected, loaded);
    ASSERT_EQ(loaded.entries.size(), 2u);
    XCfgData* root = loaded.entries[0];
    ASSERT_EQ(root->children.size(), 1u);
    // Compares pointers, not contents: the second entry has to be the very child made while the
    // root was read.
    EXPECT_EQ(root->children[0], loaded.entries[1]);
    EXPECT_EQ(root->children[0]->parent, root);
    EXPECT_EQ(root->children[0]->name, "A");
}

TEST(Archive, IndicesPast0x7FFEUseThe32BitEscape)
{
    // Class 1, the root 2, child k gets 3 + k; a second class first appears
    // after them (40003) with two objects (40004, 40005).
    const uint32_t childCount = 40000;
    Bytes bytes;
    {
        auto* root = new XCfgData("");
        for (uint32_t k = 0; k < childCount; ++k)
            new XCfgData("", root);
        new XCfgLeaf(root);
        // The second leaf is made before children[0] is read, as a braced list is evaluated from
        // left to right, and becomes the root's last child.
        NodeList list{root, new XCfgLeaf(root), root->children[0]};
        bytes = Store(list);
    }
    // Only the end is compared: the last leaf, then entries two and three. 40003 is 0x9C43, too
    // large for the short tag, so FF 7F announces 32 bits, where the top bit again marks a class:
    // 0x80009C43. Index 3 still takes the short form, even after long ones.
    const Bytes tail = Hex("FF 7F 43 9C 00 80 | 00 | 02 00 | 00 00")  // new object of class 40003
                       + Hex("FF 7F 45 9C 00 00")                     // back to object 40005
                       + Hex("03 00");                                // back to object 3
    // Keeps the iterator arithmetic on the next line inside the buffer.
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_EQ(Bytes(bytes.end() - tail.size(), bytes.end()), tail);

    NodeList loaded;
    Load(bytes, loaded);
    ASSERT_EQ(loaded.entries.size(), 3u);
    XCfgData* root = loaded.entries[0];
    ASSERT_EQ(root->children.size(), childCount + 2);
    EXPECT_EQ(loaded.entries[1], root->children.back());
    EXPECT_EQ(loaded.entries[2], root->children.front());
    EXPECT_TRUE(root->children.back()->IsKindOf(&XCfgLeaf::runtimeClass));
    for (const XCfgData* child : root->children)
        ASSERT_EQ(child->parent, root);
}

TEST(Archive, PlainValuesAreLittleEndian)
{
    Bytes bytes;
    {
        CArchive ar(bytes, CArchive::store);
        // The casts choose the overload and so the width: one byte each for the first three, then
        // two, four and, for the double, eight.
        ar << 'A' << int8_t(-1) << uint8_t(0xFE) << int16_t(-2) << uint16_t(0x1234) << int32_t(-3)
           << uint32_t(0x89ABCDEF) << 1.0f << -2.5;
        ar.Write("xy", 2);
    }
    EXPECT_EQ(bytes, Hex("41 FF FE | FE FF | 34 12 | FD FF FF FF | EF CD AB 89 | 00 00 80 3F"
                         "| 00 00 00 00 00 00 04 C0 | 78 79"));

    CArchive ar(bytes, CArchive::load);
    char c;
    int8_t i8;
    uint8_t u8;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    float f;
    double d;
    char raw[2];
    ar >> c >> i8 >> u8 >> i16 >> u16 >> i32 >> u32 >> f >> d;
    ar.Read(raw, 2);
    EXPECT_EQ(c, 'A');
    EXPECT_EQ(i8, -1);
    EXPECT_EQ(u8, 0xFE);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(i32, -3);
    EXPECT_EQ(u32, 0x89ABCDEFu);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, -2.5);
    EXPECT_EQ(std::string(raw, 2), "xy");
    // All 29 bytes are used up by now, so even a single char has to fail.
    EXPECT_THROW(ar >> c, CArchiveException);
}

TEST(Archive, CountsAndStringLengthsEscapeAsTheyGrow)
{
    struct Case {
        uint32_t value;
        const char* prefix;
    };
    // 0xFFFF itself marks the longer form, so 0xFFFE is the last count that fits in two bytes, and
    // 0xFFFF takes six.
    const Case counts[] = {
        {0, "00 00"}, {0xFFFE, "FE FF"}, {0xFFFF, "FF FF FF FF 00 00"}, {0x12345, "FF FF 45 23 01 00"},
    };
    for (const Case& c : counts) {
        Bytes bytes;
        CArchive(bytes, CArchive::store).WriteCount(c.value);
        EXPECT_EQ(bytes, Hex(c.prefix)) << c.value;
        EXPECT_EQ(CArchive(bytes, CArchive::load).ReadCount(), c.value);
    }

    // Lengths grow in three steps: one byte up to 254, FF and two bytes up to 0xFFFD, then FF FF
    // FF and four bytes. 300 is 0x012C, hence FF 2C 01. The word 0xFFFE is no length, so that
    // value already takes the longest form; a case below shows it refused.
    const Case strings[] = {
        {0, "00"}, {254, "FE"}, {255, "FF FF 00"}, {300, "FF 2C 01"},
        {0xFFFD, "FF FD FF"}, {0xFFFE, "FF FF FF FE FF 00 00"}, {0x10000, "FF FF FF 00 00 01 00"},
    };
    for (const Case& c : strings) {
        std::string text(c.value, '\0');
        // A changing pattern, so that text shifted by a few bytes does not compare equal.
        for (uint32_t i = 0; i < c.value; ++i)
            text[i] = static_cast<char>('a' + i % 26);
        Bytes bytes;
        CArchive(bytes, CArchive::store) << text;
        const Bytes prefix = Hex(c.prefix);
        ASSERT_EQ(bytes.size(), prefix.size() + c.value) << c.value;
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + prefix.size()), prefix) << c.value;
        EXPECT_EQ(CArchive(bytes, CArchive::load).ReadString(), text) << c.value;
    }
}

TEST(Archive, RejectsMalformedArchives)
{
    const Bytes nodeClass = Hex("FF FF 01 00 08 00") + Ascii("XCfgData");
    const Bytes node = nodeClass + Hex("00 | 00 00 | 00 00");  // class 1, object 2
    Bytes tooDeep = Hex("01 00") + nodeClass;
    // Each round is an empty name, a null parent and a count of one child, followed by the tag of
    // that child as a new object of class 1. The archive thus nests 5000 nodes and must be refused
    // for its depth, before its missing end is noticed.
    for (int i = 0; i < 5000; ++i)
        tooDeep = tooDeep + Hex("00 00 00 01 00 | 01 80");

    struct Case {
        const char* what;
        Bytes bytes;
        CArchiveException::Cause cause;
    };
    // Index cases build on node, which takes 1 for its class and 2 for itself: 02 80 then names an
    // object as a class, and 01 00 a class as an object. The last case claims 0x7FFFFFFF
    // characters but holds one, and has to report the end of the data.
    const Case cases[] = {
        {"unknown class", Hex("01 00 FF FF 01 00 05 00") + Ascii("Nodes") + Hex("00 00 00 00 00"),
         CArchiveException::badClass},
        {"class that cannot be made", Hex("01 00 FF FF FF FF 07 00") + Ascii("CObject"), CArchiveException::badClass},
        {"class that is never stored", Hex("01 00 FF FF FF FF 07 00") + Ascii("Unsaved"), CArchiveException::badClass},
        {"unexpected class", Hex("01 00 FF FF 01 00 05 00") + Ascii("Other"), CArchiveException::badClass},
        {"other schema", Hex("01 00 FF FF 02 00 08 00") + Ascii("XCfgData"), CArchiveException::badSchema},
        {"object not read", Hex("01 00 05 00"), CArchiveException::badIndex},
        {"class not read", Hex("01 00 01 80"), CArchiveException::badIndex},
        {"object used as class", Hex("02 00") + node + Hex("02 80"), CArchiveException::badIndex},
        {"class used as object", Hex("02 00") + node + Hex("01 00"), CArchiveException::badIndex},
        {"escaped object not read", Hex("01 00 FF 7F 00 00 01 00"), CArchiveException::badIndex},
        {"escaped class not read", Hex("01 00 FF 7F 00 00 00 80"), CArchiveException::badIndex},
        {"reserved string length", Hex("01 00") + nodeClass + Hex("FF FE FF"), CArchiveException::generic},
        {"nesting too deep", tooDeep, CArchiveException::generic},
        {"string past the end", Hex("01 00") + nodeClass + Hex("FF FF FF FF FF FF 7F 41"), CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        try {
            // Declared inside the try block, so its nodes are gone before live is checked after
            // the handler.
            NodeList list;
            Load(c.bytes, list);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.what << ": " << e.what();
        }
        EXPECT_EQ(XCfgData::live, 0) << c.what;
    }

    // The reference to object 2 is valid in itself; only the type asked for differs from the one
    // stored.
    Bytes twice = node + Hex("02 00");
    CArchive ar(twice, CArchive::load);
    std::unique_ptr<XCfgData> first(ar.ReadObjectOf<XCfgData>());
    try {
        ar.ReadObjectOf<Other>();
        ADD_FAILURE() << "back reference to an object of another class accepted";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }
}

TEST(Archive, AnOwnerReadsOnlyNewObjects)
{
    const Bytes node = Hex("FF FF 01 00 08 00") + Ascii("XCfgData") + Hex("00 | 00 00 | 00 00");  // object 2
    struct Case {
        const char* what;
        Bytes bytes;
        bool held;    // the caller holds object 2 already
        bool loads;   // else refused as malformed
        bool isNew;
    };
    const Case cases[] = {
        {"null", node + Hex("00 00"), false, true, false},
        {"new object of a known class", node + Hex("01 80 | 00 00 00 00 00"), false, true, true},
        {"back reference", node + Hex("02 00"), false, false, false},
        {"escaped back reference", node + Hex("FF 7F 02 00 00 00"), false, false, false},
        {"back reference the caller holds", node + Hex("02 00"), true, true, false},
    };
    for (const Case& c : cases) {
        Bytes bytes = c.bytes;
        CArchive ar(bytes, CArchive::load);
        std::unique_ptr<XCfgData> first(ar.ReadObjectOf<XCfgData>());
        // Tells the archive which objects the caller already owns. Only then may a back reference
        // come out of a read that otherwise hands over ownership, since two owners would delete
        // the object twice.
        const CArchive::HeldTest held = [&](const CObject* object) { return c.held && object == first.get(); };
        try {
            XCfgData* second = ar.ReadNewObjectOf<XCfgData>(held);
            EXPECT_TRUE(c.loads) << c.what;
            EXPECT_EQ(second != nullptr && second != first.get(), c.isNew) << c.what;
            // In the held case both pointers are the same object, which first already frees.
            if (second != first.get())
                delete second;
        } catch (const CArchiveException& e) {
            EXPECT_FALSE(c.loads) << c.what;
            EXPECT_EQ(e.m_cause, CArchiveException::generic) << c.what;
        }
    }
    EXPECT_EQ(XCfgData::live, 0);
}

TEST(Archive, AReferenceThatOwnsNothingReadsOnlyKnownObjects)
{
    const Bytes node = Hex("FF FF 01 00 08 00") + Ascii("XCfgData") + Hex("00 | 00 00 | 00 00");  // object 2
    struct Case {
        const char* what;
        Bytes bytes;
        bool loads;  // else refused as malformed, nothing made
    };
    const Case cases[] = {
        {"null", node + Hex("00 00"), true},
        {"back reference", node + Hex("02 00"), true},
        {"new object", node + Hex("01 80 | 00 00 00 00 00"), false},
        {"new object of a new class", node + Hex("FF FF 01 00 08 00") + Ascii("XCfgLeaf") + Hex("00 00 00 00 00"),
         false},
    };
    for (const Case& c : cases) {
        Bytes bytes = c.bytes;
        CArchive ar(bytes, CArchive::load);
        std::unique_ptr<XCfgData> first(ar.ReadObjectOf<XCfgData>());
        try {
            XCfgData* second = ar.ReadKnownObjectOf<XCfgData>();
            EXPECT_TRUE(c.loads) << c.what;
            EXPECT_TRUE(second == nullptr || second == first.get()) << c.what;
        } catch (const CArchiveException& e) {
            EXPECT_FALSE(c.loads) << c.what;
            EXPECT_EQ(e.m_cause, CArchiveException::generic) << c.what;
        }
        // Only first may be alive: a refused new object must not remain, whether its class was
        // known or new.
        EXPECT_EQ(XCfgData::live, 1) << c.what;
    }
}

// A class registered without a schema and a bare CObject are refused on storing, instead of
// yielding an archive that no load accepts.
TEST(Archive, StoresOnlyWhatCanBeLoadedBack)
{
    Bytes bytes;
    CArchive ar(bytes, CArchive::store);
    Unsaved unsaved;
    CObject plain;
    EXPECT_THROW(ar << &unsaved, CArchiveException);
    EXPECT_THROW(ar << &plain, CArchiveException);
}

TEST(Archive, RejectsEveryTruncation)
{
    Bytes bytes;
    {
        auto* root = new XCfgData("Netz");
        // Three levels deep, with a name of 300 characters so that the cuts also fall inside a
        // longer length prefix. The second entry makes the archive end in a back reference.
        new XCfgData(std::string(300, 'x'), new XCfgData("Ger\xE4t", root));
        NodeList list{root, root->children[0]};
        bytes = Store(list);
    }
    // Starts with no bytes at all and stops one short of the full archive. Whatever the cut
    // splits, the cause must be the end of the data, not a bad index or class.
    for (size_t size = 0; size < bytes.size(); ++size) {
        NodeList list;
        try {
            Load(Bytes(bytes.begin(), bytes.begin() + size), list);
            ADD_FAILURE() << size << " bytes accepted";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile) << size;
        }
    }
    EXPECT_EQ(XCfgData::live, 0);  // nodes read only in part were freed
}

class ArchiveFile : public plat::testing::TempDirTest {};

TEST_F(ArchiveFile, StoresToAndLoadsFromADescriptor)
{
    const std::string path = tmp.File("nodes.dat");
    {
        NodeList list{new XCfgData("Ger\xE4t")};
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        CArchive ar(fd, CArchive::store);
        ar.WriteCount(1);
        ar << list.entries[0];
        EXPECT_THROW(ar.ReadCount(), CArchiveException);  // a storing archive does not load
        // Closed before the descriptor, while buffered bytes can still be written. The descriptor
        // itself stays with the test, which closes it.
        ar.Close();
        ::close(fd);
    }
    EXPECT_EQ(Ascii(plat::testing::TempDir::Read(path)), kGeraet);

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        CArchive ar(fd, CArchive::load);
        EXPECT_EQ(ar.ReadCount(), 1u);
        std::unique_ptr<XCfgData> node(ar.ReadObjectOf<XCfgData>());
        EXPECT_EQ(node->name, "Ger\xE4t");
        // The file is used up, so reading on reports an error instead of a count of 0.
        EXPECT_THROW(ar.ReadCount(), CArchiveException);
    }
    {
        CArchive ar(fd, CArchive::store);  // a descriptor open for reading cannot be written
        // Must not throw yet, as nothing here would catch it; the failed write is expected to show
        // in Close.
        ar << uint8_t(1);
        EXPECT_THROW(ar.Close(), CArchiveException);
    }
    ::close(fd);
}
