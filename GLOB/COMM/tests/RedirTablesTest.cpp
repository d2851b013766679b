/*
 * Checks the bookkeeping behind redirected connections: a table of shared entries, a list that
 * owns requests, and a map of routes that age out. Each test drives one container directly with
 * made-up connection pointers, so no port has to be open. The route test also replaces the
 * library's clock with a settable one and has to take it out again at its end.
 */
#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/redirector/RPCLinkInfoMap.h"
#include "COMM/redirector/RPCRefArray.h"
#include "COMM/redirector/RPCRequest.h"
#include "COMM/redirector/RedirConnTable.h"
#include "COMM/redirector/RedirResults.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace comm;

namespace {

// Distinct connection pointers; the tables never dereference them.
CConnection* Conn(int n) { return reinterpret_cast<CConnection*>(uintptr_t(0x1000 * n)); }
CRedirConnection* Redir(int n) { return reinterpret_cast<CRedirConnection*>(uintptr_t(0x1000 * n)); }

// The request keeps a pointer to res and reports its end there, so res has to outlive the request.
std::unique_ptr<CRPCRequest> RequestFor(CommResTp& res)
{
    auto r = std::make_unique<CRPCRequest>();
    EXPECT_EQ(r->CreateRequest(kRPCRequest, "x", 1, &res, 10, nullptr, -17, 0, -1), kOk);
    return r;
}

// Time stands still until a test sets it, which lets an age be hit to the exact millisecond.
std::atomic<DWORD> g_now{0};
DWORD FakeNow() { return g_now; }

}  // namespace

TEST(RedirConnTableTest, DuplicatePairsAndLookups)
{
    CRedirConnTable table;
    EXPECT_EQ(table.Add(97, 5, Conn(1)), kOk);
    EXPECT_EQ(table.Add(97, 5, Conn(2)), kRedirDuplicateShare);
    EXPECT_EQ(table.Add(97, 6, Conn(3)), kOk);
    EXPECT_EQ(table.Add(-17, 0, Conn(4)), kOk);  // the server's own target is never listed
    EXPECT_EQ(table.Entries().size(), 3u);
    // A second number of 0 matches the first entry listed under 97, whatever its own number is.
    EXPECT_EQ(table.Find(97, 0), Conn(1));
    EXPECT_EQ(table.Find(97, 6), Conn(3));
    EXPECT_EQ(table.Find(-17, 0), nullptr);
    EXPECT_EQ(table.Find(98, 0), nullptr);

    // Conn(3) is listed under 97/6, not 97/5: a removal needs both numbers and the connection to
    // match.
    EXPECT_FALSE(table.Remove(97, 5, Conn(3)));
    EXPECT_TRUE(table.Remove(97, 5, Conn(2)));
    RedirEntryTp entry;
    const WORD id = table.Entries()[0].entryId;
    ASSERT_TRUE(table.FindById(id, entry));
    EXPECT_EQ(entry.conn, Conn(1));
    EXPECT_TRUE(table.RemoveById(id));
    EXPECT_FALSE(table.FindById(id, entry));
    EXPECT_EQ(table.Find(97, 0), Conn(3));

    CRedirConnTable other;
    other.Add(1, 1, Conn(3));
    table.Add(-5, 1, Conn(3));
    table.Add(-6, 1, Conn(7));
    // Entries are matched by connection alone: Conn(3) stands in other under 1/1, yet 97/6 and
    // -5/1 both go.
    table.RemoveAllOf(other);
    ASSERT_EQ(table.Entries().size(), 1u);
    EXPECT_EQ(table.Entries()[0].conn, Conn(7));
}

TEST(RPCRefArrayTest, OrderOwnershipAndEnding)
{
    CommResTp a, b, c;
    auto list = std::make_unique<CRPCRefArray>();
    auto ra = RequestFor(a);
    const WORD idA = ra->GetRequestID();
    list->Add(std::move(ra));
    list->Add(RequestFor(b));
    // Adding a listed id again moves it to the end.
    list->Add(std::unique_ptr<CRPCRequest>(list->Find(idA)));
    EXPECT_EQ(list->GetSize(), 2u);
    EXPECT_EQ(list->Get(1)->GetRequestID(), idA);
    EXPECT_EQ(list->Get(2), nullptr);

    // TakeId hands the request back to the caller without ending it, unlike EndAll and the list's
    // destructor.
    std::unique_ptr<CRPCRequest> taken = list->TakeId(idA);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(list->Find(idA), nullptr);
    taken.reset();
    EXPECT_EQ(a.m_EndResult, 4u);  // deleting a request leaves its record alone

    list->Add(RequestFor(c));
    list->EndAll(0x10022);
    EXPECT_EQ(b.m_EndResult, 0x10022u);
    EXPECT_EQ(c.m_EndResult, 0x10022u);
    EXPECT_TRUE(list->IsEmpty());

    CommResTp d;
    list->Add(RequestFor(d));
    // Requests still listed when the list goes are ended as cancelled, so that whoever waits on
    // them gets a result.
    list.reset();
    EXPECT_EQ(d.m_EndResult, kJobCancelled);
}

TEST(RPCLinkInfoMapTest, RoutesAndPurge)
{
    SetTickSource(FakeNow);
    g_now = 1000;
    CRPCLinkInfoMap map;
    map.SetAt(1, 11, nullptr);
    g_now = 1000 + 1800000;
    map.SetAt(2, 12, Redir(1));
    map.SetAt(3, 12, Redir(2));
    WORD key = 0;
    EXPECT_TRUE(map.FindByOther(12, Redir(2), key));
    EXPECT_EQ(key, 3);
    EXPECT_FALSE(map.FindByOther(11, Redir(2), key));

    g_now = 1000 + 3600000;
    // Route 1 is stamped 1000, so its age here is exactly 3600000 and it stays; one millisecond
    // more and it goes. Routes 2 and 3 are then 1800001 old.
    map.Purge(3600000);
    EXPECT_EQ(map.GetCount(), 3u);
    g_now = 1000 + 3600001;
    map.Purge(3600000);
    EXPECT_EQ(map.GetCount(), 2u);
    RPCLinkInfoTp route;
    EXPECT_FALSE(map.Lookup(1, route));
    ASSERT_TRUE(map.Lookup(2, route));
    EXPECT_EQ(route.otherId, 12);
    EXPECT_EQ(route.conn, Redir(1));
    EXPECT_TRUE(map.RemoveKey(2));
    map.RemoveAll();
    EXPECT_TRUE(map.IsEmpty());
    SetTickSource(nullptr);
}
