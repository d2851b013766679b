/*
 * Sends the project requests 641 to 647 through a real dispatcher to ProjectHandlers, with a fake
 * document behind them and a project list kept in a temporary registry folder. The tests start
 * from the same list with two gaps, then compare results, reply bytes and the traces left in the
 * document and the list. The list ties number and path together: a number stays with its path, a
 * removed one leaves a gap, and 0 means not listed.
 */
#include "KORPROJECT/remote/ProjectHandlers.h"
#include "KORPROJECT/project/ProjectList.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/RequestDispatcher.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/testing/FileSizeLimit.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "FakeDocuments.h"
#include "RemoteTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace remote;
using namespace remotetest;

namespace {

// A path as request data, closed by a zero unless a case wants to leave that out.
Bytes Text(const std::string& s, bool zero = true)
{
    Bytes b(s.begin(), s.end());
    if (zero)
        b.push_back(0);
    return b;
}

// One project as the replies carry it: a 4-byte number and the path in a zero-filled field of 512
// bytes, 516 in all. The path must fit into the field, as the copy does not check its length.
Bytes Entry(uint32_t n, const std::string& path)
{
    Bytes b = U32(n);
    Bytes field(512, 0);
    std::copy(path.begin(), path.end(), field.begin());
    b.insert(b.end(), field.begin(), field.end());
    return b;
}

class ProjectHandlersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::SetProfileKey("Zeb", "RemoteTest");
        // Projects 1..4; 2 removed, 3 written empty.
        for (const char* p : {"/p/a.prj", "/p/b.prj", "/p/c.prj", "/p/current.prj"})
            list.Add(p);
        // Removing 2 does not move the others up: /p/current.prj stays number 4 and the count
        // stays 4. Writing Project3 directly then makes the second kind of gap, an entry that is
        // there but empty.
        list.Remove(2);
        plat::WriteProfileString("ProjectFiles", "Project3", "");
        handlers.Register(dispatcher);
    }
    // The profile key outlives the fixture, so it is put back for the tests that follow.
    void TearDown() override { plat::SetProfileKey("", ""); }

    Dispatched Run(uint16_t code, const Bytes& data) { return Dispatch(dispatcher, Request(code, data)); }

    // The order of these members matters: registryDir needs the folder's path, and handlers is
    // built from documents and list, so they have to be declared after what they use.
    plat::testing::TempDir registry;
    plat::testing::ScopedEnv registryDir{"ZEB_REGISTRY_DIR", registry.Path()};
    FakeDocuments documents;
    ProjectList list{"ProjectFiles"};
    ProjectHandlers handlers{documents, list};
    RequestDispatcher dispatcher;
};

}  // namespace

TEST_F(ProjectHandlersTest, OpenProjectStatus)
{
    struct Case {
        const char* name;
        uint32_t number;
        void (*setup)(FakeDocuments&);
        uint32_t result;
        uint16_t status;
        bool opens;
    };
    const Case cases[] = {
        {"opens", 1, [](FakeDocuments&) {}, 0, ProjectHandlers::kOpened, true},
        {"number 0", 0, [](FakeDocuments&) {}, 0, ProjectHandlers::kNotListed, false},
        {"above Count", 5, [](FakeDocuments&) {}, 0, ProjectHandlers::kNotListed, false},
        {"removed entry", 2, [](FakeDocuments&) {}, 0, ProjectHandlers::kNotListed, false},
        {"empty entry", 3, [](FakeDocuments&) {}, 0, ProjectHandlers::kNotListed, false},
        {"no template", 1, [](FakeDocuments& d) { d.hasTemplate = false; }, kErrWrongState,
         ProjectHandlers::kOpened, false},
        {"already open", 4, [](FakeDocuments&) {}, 0, ProjectHandlers::kAlreadyOpen, false},
        {"unsaved changes", 1, [](FakeDocuments& d) { d.modified = true; }, 0, ProjectHandlers::kUnsavedChanges,
         false},
        {"transfer running", 1, [](FakeDocuments& d) { d.transferRunning = true; }, 0,
         ProjectHandlers::kTransferRunning, false},
        {"open fails", 1, [](FakeDocuments& d) { d.openFails = true; }, kErrWrongState, ProjectHandlers::kOpenFailed,
         false},
    };
    for (const auto& c : cases) {
        FakeDocuments fresh;
        // Assigned into the same object because handlers was built with it. Without the reset the
        // first case would leave path at /p/a.prj, and later cases such as the unsaved changes
        // would find project 1 already open.
        documents = fresh;
        c.setup(documents);
        const Dispatched d = Run(641, U32(c.number));
        EXPECT_EQ(d.result, c.result) << c.name;
        // The 16-bit status, low byte first. With result 0 it is the data of a 621 reply; with an
        // error the two bytes come back bare. Without a template they even say kOpened, so the
        // result has to be looked at before the status.
        const Bytes status = {uint8_t(c.status), 0};
        EXPECT_EQ(d.reply, c.result == 0 ? Reply(621, status) : status) << c.name;
        EXPECT_EQ(documents.opened.size(), c.opens ? 1u : 0u) << c.name;
    }
    EXPECT_EQ(Run(641, Hex("01 00 00")).result, kBadRequest);
}

TEST_F(ProjectHandlersTest, ProjectListSkipsGaps)
{
    const Dispatched d = Run(643, {});
    ASSERT_EQ(d.result, 0u);
    Bytes data = Entry(1, "/p/a.prj");
    // Numbers 2 and 3 are left out, not sent empty, so the data is 2 * 516 = 1032 bytes. A client
    // must take the number from the entry, not from its position.
    const Bytes fourth = Entry(4, "/p/current.prj");
    data.insert(data.end(), fourth.begin(), fourth.end());
    EXPECT_EQ(d.reply, Reply(618, data));
}

TEST_F(ProjectHandlersTest, AddRemoveAndActualProject)
{
    struct Case {
        const char* name;
        uint16_t code;
        Bytes data;
        uint32_t result;
        Bytes reply;
    };
    // The rows build on each other: the new path gets 5, one past the count of 4 and not the free
    // 2, and the next row finds 5 again without the closing zero. 00 41 is an empty path because
    // the text ends at the first zero. The path with a line break is refused and uses up no
    // number.
    const Case cases[] = {
        {"listed path keeps its number", 644, Text("/p/a.prj"), 0, Reply(619, U32(1))},
        {"new path after the gaps", 644, Text("/p/new.prj"), 0, Reply(619, U32(5))},
        {"path without its zero", 644, Text("/p/new.prj", false), 0, Reply(619, U32(5))},
        {"empty path", 644, {}, kBadRequest, {}},
        {"only a zero", 644, Hex("00 41"), kBadRequest, {}},
        {"path the profile cannot store", 644, Text("/p/two\nlines.prj"), kBadRequest, {}},
        {"remove", 647, U32(1), 0, Reply(100, {})},
        {"remove below 4 bytes", 647, Hex("01"), kBadRequest, {}},
    };
    for (const auto& c : cases) {
        const Dispatched d = Run(c.code, c.data);
        EXPECT_EQ(d.result, c.result) << c.name;
        EXPECT_EQ(d.reply, c.reply) << c.name;
    }
    EXPECT_EQ(list.GetPath(1), ProjectList::kNoProject);
    EXPECT_EQ(list.GetCount(), 5);

    documents.modified = true;
    // 645 answers with the entry of the open document and a 2-byte flag for unsaved changes, 518
    // bytes in all.
    Bytes actual = Entry(4, "/p/current.prj");
    actual.insert(actual.end(), {1, 0});
    EXPECT_EQ(Run(645, {}).reply, Reply(620, actual));
    documents.path = "Unbenannt";
    documents.modified = false;
    // A title that is not in the list goes out with number 0.
    actual = Entry(0, "Unbenannt");
    actual.insert(actual.end(), {0, 0});
    EXPECT_EQ(Run(645, {}).reply, Reply(620, actual));
    documents.hasDocument = false;
    EXPECT_EQ(Run(645, {}).result, kErrWrongState);
}

// A remove the key store cannot write is reported, and the list stays as stored.
TEST_F(ProjectHandlersTest, RemoveTheKeyStoreRefusesIsReported)
{
    const Bytes listed = Run(643, {}).reply;
    Dispatched d{};
    {
        // With a limit of 0 bytes the store's write fails. The block confines the limit to this
        // one request, since the second remove below needs a store that can be written.
        const plat::testing::FileSizeLimit full(0);
        ASSERT_TRUE(full.IsSet());
        d = Run(647, U32(1));
    }
    EXPECT_EQ(d.result, kBadRequest);
    EXPECT_TRUE(d.reply.empty());
    EXPECT_EQ(list.GetPath(1), "/p/a.prj");
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(Run(643, {}).reply, listed);

    // The same request works once the limit is gone, and the count stays 4 because the number is
    // left as a gap.
    EXPECT_EQ(Run(647, U32(1)).result, 0u);
    EXPECT_EQ(list.GetPath(1), ProjectList::kNoProject);
    EXPECT_EQ(list.GetCount(), 4);
}

TEST_F(ProjectHandlersTest, SaveActualProject)
{
    struct Case {
        const char* name;
        Bytes path;
        bool hasDocument;
        uint32_t saveResult;
        uint32_t result;
        size_t saves;
        int listed;  // the path's number afterwards
    };
    // Only a save that worked puts the path into the list, here as 5 behind the four of SetUp. The
    // document's own error 0x30002 is not passed on; the client gets kErrWrongState. An empty path
    // is no error, but starts no save.
    const Case cases[] = {
        {"saves and lists", Text("/p/saved.prj"), true, 0, 0, 1, 5},
        {"failed save is reported, not listed", Text("/p/failed.prj"), true, 0x30002, kErrWrongState, 1, 0},
        {"empty path saves nothing", {}, true, 0, 0, 0, 0},
        {"no document", Text("/p/none.prj"), false, 0, kErrWrongState, 0, 0},
    };
    for (const auto& c : cases) {
        // The cases share one document, so earlier saves are dropped to count each case alone.
        documents.saved.clear();
        documents.hasDocument = c.hasDocument;
        documents.saveResult = c.saveResult;
        const Dispatched d = Run(646, c.path);
        EXPECT_EQ(d.result, c.result) << c.name;
        EXPECT_EQ(documents.saved.size(), c.saves) << c.name;
        // Takes off the closing zero that Text added. An empty path has none, and stepping back
        // from its end would be undefined.
        const std::string path(c.path.begin(), c.path.end() - (c.path.empty() ? 0 : 1));
        if (!path.empty()) {
            EXPECT_EQ(list.Find(path), c.listed) << c.name;
        }
    }
}

TEST_F(ProjectHandlersTest, CloseProjectDiscardsChanges)
{
    documents.modified = true;
    EXPECT_EQ(Run(642, {}).reply, Reply(100, {}));
    EXPECT_FALSE(documents.modified);
    EXPECT_EQ(documents.newDocuments, 1);
    EXPECT_TRUE(documents.saved.empty());

    // Refused during a transfer: the changes stay.
    documents.modified = true;
    documents.transferRunning = true;
    EXPECT_EQ(Run(642, {}).result, kErrWrongState);
    // The flag may be cleared only once the new document is there; a refused close that cleared it
    // would hide the unsaved changes.
    EXPECT_TRUE(documents.modified);
    // Lifted so that the next refusal comes from newFails alone.
    documents.transferRunning = false;

    documents.newFails = true;
    EXPECT_EQ(Run(642, {}).result, kErrWrongState);
    documents.hasTemplate = false;
    EXPECT_EQ(Run(642, {}).result, kErrWrongState);
}
