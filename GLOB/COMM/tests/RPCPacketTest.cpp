/*
 * Tests how requests are cut into parts and assembled again, how request ids are drawn and given
 * back, and how jobs are marshalled into flat buffers. A CRPCRequest builds a packet, GetPart
 * slices it, and AddPacket on another packet rebuilds it until it reports completion; hand-made
 * byte vectors play the peer where odd or malformed input is wanted. Requests and routes draw on
 * one process-wide set of 65535 ids, and some tests use it up, so a test must leave no id held
 * when it ends.
 */
#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/redirector/RPCLinkInfoMap.h"
#include "COMM/redirector/RPCMarshal.h"
#include "COMM/redirector/RPCRefArray.h"
#include "COMM/redirector/RPCRequest.h"
#include "COMM/redirector/RedirResults.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace comm;

namespace {

using Bytes = std::vector<BYTE>;

// Byte k of the data is 7 * k cut to eight bits, so a shift by fewer than 256 bytes shows when
// contents are compared. The packet number tells assemblies apart and is set once the packet
// exists. The target 97, key 3 and job parameter -1 are read back in
// AccessorsOfShortPacketsAreSafe.
std::unique_ptr<CRPCRequest> MakeRequest(DWORD dataLength, BYTE number = 5)
{
    Bytes data(dataLength);
    for (DWORD k = 0; k < dataLength; ++k)
        data[k] = BYTE(k * 7);
    auto r = std::make_unique<CRPCRequest>();
    EXPECT_EQ(r->CreateRequest(kRPCRequest, data.data(), dataLength, nullptr, 1000, nullptr, 97, 3, -1), kOk);
    r->GetPacket()->SetPacketNumber(number);
    return r;
}

// Nothing is checked here, so a test can hand AddPacket any bytes it likes.
std::unique_ptr<CRPCPacket> Packet(const Bytes& b)
{
    auto p = std::make_unique<CRPCPacket>();
    p->AddTail(b.data(), DWORD(b.size()));
    return p;
}

Bytes Contents(const CGlbMem& m) { return Bytes(m.GetPtr(), m.GetPtr() + m.GetSize()); }

// A part head {type, flags, length} followed by body.
Bytes PartBytes(BYTE type, BYTE flags, DWORD length, Bytes body)
{
    // The length is stored low byte first, 40000 as 40 9C 00 00, and is taken as given rather than
    // from body, so a head can announce more than follows it.
    Bytes b = {type, flags, BYTE(length), BYTE(length >> 8), BYTE(length >> 16), BYTE(length >> 24)};
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// A type-1 extension announcing dataLength bytes of data.
Bytes Extension(DWORD dataLength)
{
    // Byte 12 holds the type and bytes 14 to 17 the data length, low byte first; the rest stays
    // zero.
    Bytes e(18);
    e[12] = 1;
    for (int k = 0; k < 4; ++k)
        e[14 + k] = BYTE(dataLength >> (8 * k));
    return e;
}

}  // namespace

// Body sizes around the part size; every packet comes back whole.
TEST(RPCPacketTest, PartsRoundTrip)
{
    // The body counts the 18 bytes of extension but not the 6 of the head. An exact multiple of
    // the part size gets no empty part at its end: 1024 makes one part and 3072 three, while 1025
    // needs a second part for a single byte.
    constexpr DWORD s = 1024;
    constexpr DWORD kExt = 18;
    struct Case {
        DWORD body;
        DWORD parts;
    } cases[] = {{kExt, 1}, {s - 1, 1}, {s, 1}, {s + 1, 2}, {3 * s, 3}};
    for (auto& c : cases) {
        auto r = MakeRequest(c.body - kExt);
        CRPCPacket assembled;
        bool complete = false;
        DWORD parts = 0;
        for (bool last = false; !last; ++parts) {
            std::unique_ptr<CRPCPacket> part;
            ASSERT_EQ(r->GetPart(parts, s, part, last), kOk) << c.body;
            // 0x80 marks the first part and the low seven bits carry the packet number, here 5.
            EXPECT_EQ(part->GetPtr()[1], parts == 0 ? 0x85 : 0x05) << c.body;
            // Asked before the part is added: none but the last may complete the packet.
            EXPECT_FALSE(complete);
            ASSERT_EQ(assembled.AddPacket(*part, complete), kOk) << c.body;
        }
        EXPECT_EQ(parts, c.parts) << c.body;
        EXPECT_TRUE(complete) << c.body;
        Bytes original = Contents(*r->GetPacket());
        // The assembly keeps the head of the first part with its flag, so the flag is set in the
        // copy of the original before the two are compared.
        original[1] |= 0x80;
        EXPECT_EQ(Contents(assembled), original) << c.body;
        // For a body of 1025 bytes this is 1025 + 6 = 1031.
        EXPECT_EQ(assembled.GetExpectedSize(), c.body + 6) << c.body;
        EXPECT_EQ(assembled.GetDataSize(), c.body - kExt) << c.body;
        // The index one past the last part is refused and yields no part.
        std::unique_ptr<CRPCPacket> part;
        bool last = false;
        EXPECT_EQ(r->GetPart(c.parts, s, part, last), kInvalidArgument) << c.body;
        EXPECT_EQ(part, nullptr);
    }
}

// A large packet comes in parts of the largest slice: its block grows a few
// times, not once a part, since every growth may copy all that came (the
// copies of an 8 MB reply then take seconds in a build whose allocator
// copies on every reallocation); it holds the packet whole, with no room
// beyond it.
TEST(RPCPacketTest, ALargePacketIsAssembledWithFewGrowthsOfItsBlock)
{
    constexpr DWORD kDataSize = 4000000;
    constexpr int kGrowthBound = 32;  // some 120 parts
    // What the block has room for is seen from a packet's side.
    struct Assembly : CRPCPacket {
        using CRPCPacket::GetMaxSize;
    };
    auto r = MakeRequest(kDataSize);
    Assembly assembled;
    bool complete = false;
    int growths = 0;
    DWORD parts = 0;
    for (bool last = false; !last; ++parts) {
        std::unique_ptr<CRPCPacket> part;
        ASSERT_EQ(r->GetPart(parts, CRPCPacket::kMaxPartSlice, part, last), kOk);
        // Room is read before and after each part, so any change of capacity counts as one growth.
        const uint32_t room = assembled.GetMaxSize();
        ASSERT_EQ(assembled.AddPacket(*part, complete), kOk);
        growths += assembled.GetMaxSize() != room;
    }
    EXPECT_TRUE(complete);
    EXPECT_LE(growths, kGrowthBound) << "growths for " << parts << " parts";
    EXPECT_EQ(assembled.GetDataSize(), kDataSize);
    // However the block grows on the way, it must end at the size announced in the first part and
    // not overshoot it.
    EXPECT_EQ(assembled.GetMaxSize(), assembled.GetSize()) << "room beyond the announced size";
    Bytes original = Contents(*r->GetPacket());
    original[1] |= 0x80;
    EXPECT_TRUE(Contents(assembled) == original);
}

TEST(RPCPacketTest, ForeignPacketNumberRestartsAssembly)
{
    // This body is 3000 + 18 = 3018 bytes, so its first 1024 leave the assembly open. The second
    // request fits in one part; its number 8 makes the assembly drop packet 7 and start afresh.
    auto first = MakeRequest(3000, 7);
    auto second = MakeRequest(10, 8);
    std::unique_ptr<CRPCPacket> part;
    bool last = false;
    bool complete = false;
    CRPCPacket assembled;
    ASSERT_EQ(first->GetPart(0, 1024, part, last), kOk);
    ASSERT_EQ(assembled.AddPacket(*part, complete), kOk);
    ASSERT_EQ(second->GetPart(0, 1024, part, last), kOk);
    ASSERT_EQ(assembled.AddPacket(*part, complete), kOk);
    EXPECT_TRUE(complete);
    EXPECT_EQ(assembled.GetDataSize(), 10u);
    // The mask removes the first-part flag and leaves the packet number.
    EXPECT_EQ(assembled.GetPtr()[1] & 0x7F, 8);
}

// A peer may leave the first-part flag clear in a packet it does not split:
// such a part is taken when it holds the whole packet and no assembly of its
// number is under way; any other part without a first part is refused.
TEST(RPCPacketTest, AnUnsplitPacketWithoutTheFirstPartFlagIsTaken)
{
    // 18 bytes of extension announcing 5 bytes, and those 5 bytes: 23 in all, a whole request.
    // With 22 the packet is not whole, so the missing flag is not forgiven. The type 2 packet has
    // no such extension and is whole by its head's length alone.
    Bytes request = Extension(5);
    request.resize(23);
    struct Case {
        const char* name;
        Bytes part;
        DWORD result;
    } cases[] = {
        {"request", PartBytes(1, 0x05, 23, request), kOk},
        {"share", PartBytes(2, 0x05, 8, Bytes(8)), kOk},
        {"request missing its last byte", PartBytes(1, 0x05, 22, Bytes(request.begin(), request.end() - 1)),
         kInvalidTelegram},
    };
    for (const Case& c : cases) {
        CRPCPacket assembled;
        bool complete = false;
        EXPECT_EQ(assembled.AddPacket(*Packet(c.part), complete), c.result) << c.name;
        EXPECT_EQ(complete, c.result == kOk) << c.name;
        if (c.result == kOk) {
            EXPECT_EQ(Contents(assembled), c.part) << c.name;
        }
    }
    // In the middle of an assembly: taken under another number, refused under
    // the number being assembled when it does not fit there.
    for (const BYTE number : {BYTE(6), BYTE(5)}) {
        // 1025 bytes of body leave one byte missing after the first part. The 23 bytes sent next
        // cannot fit there under number 5, while number 6 makes them a packet of their own.
        auto split = MakeRequest(1025 - 18, 5);
        std::unique_ptr<CRPCPacket> part;
        bool last = false;
        bool complete = false;
        CRPCPacket assembled;
        ASSERT_EQ(split->GetPart(0, 1024, part, last), kOk);
        ASSERT_EQ(assembled.AddPacket(*part, complete), kOk);
        ASSERT_FALSE(last);
        const DWORD result = assembled.AddPacket(*Packet(PartBytes(1, number, 23, request)), complete);
        EXPECT_EQ(result, number == 6 ? kOk : kInvalidTelegram) << int(number);
        EXPECT_EQ(complete, number == 6) << int(number);
    }
}

// The assembly tells when a part began a packet, also over an unfinished
// one: the server admits every packet it starts.
TEST(RPCPacketTest, APartThatBeginsAPacketSaysSo)
{
    // 3018 bytes in slices of 1024 make three parts, so the first two together still leave the
    // packet unfinished.
    auto split = MakeRequest(3000, 5);
    std::unique_ptr<CRPCPacket> first;
    std::unique_ptr<CRPCPacket> second;
    bool last = false;
    ASSERT_EQ(split->GetPart(0, 1024, first, last), kOk);
    ASSERT_EQ(split->GetPart(1, 1024, second, last), kOk);
    struct Case {
        const char* name;
        std::vector<const CRPCPacket*> before;
        const CRPCPacket* part;
        bool started;
    } cases[] = {
        {"first part on an empty assembly", {}, first.get(), true},
        {"next part of the packet", {first.get()}, second.get(), false},
        {"first part over an unfinished packet", {first.get(), second.get()}, first.get(), true},
    };
    for (const Case& c : cases) {
        CRPCPacket assembled;
        bool complete = false;
        bool started = false;
        for (const CRPCPacket* part : c.before)
            ASSERT_EQ(assembled.AddPacket(*part, complete), kOk) << c.name;
        ASSERT_EQ(assembled.AddPacket(*c.part, complete, started), kOk) << c.name;
        EXPECT_EQ(started, c.started) << c.name;
    }
}

// Sizes from the peer are summed in 64 bits and capped; a bad part empties
// the assembly with 0x10012.
TEST(RPCPacketTest, MalformedPartsAreRefused)
{
    // In the wrapping row 0xFFFFFFF0 + 18 + 6 would be 8 in 32 bits and look like a tiny packet.
    // The row above the cap announces 300 MB. In the row after it, 20 bytes arrive although an
    // extension announcing no data makes the whole only 18. The row without a first part brings 18
    // of 23 bytes with the flag clear.
    struct Case {
        const char* name;
        Bytes part;
    } cases[] = {
        {"request head shorter than its extension", PartBytes(1, 0x81, 10, Bytes(10))},
        {"reply head shorter than its extension", PartBytes(17, 0x81, 4, Bytes(4))},
        {"data length wraps the expected size", PartBytes(1, 0x81, 18, Extension(0xFFFFFFF0))},
        {"whole size above the cap", PartBytes(1, 0x81, 18, Extension(300u << 20))},
        {"part longer than the whole", PartBytes(1, 0x81, 20, [] { Bytes e = Extension(0); e.resize(20); return e; }())},
        {"first part missing", PartBytes(1, 0x01, 18, Extension(5))},
        {"slice beyond the largest part", PartBytes(2, 0x81, 32763, Bytes(32763))},
        {"head announces more than there is", PartBytes(2, 0x81, 9, Bytes(3))},
    };
    for (auto& c : cases) {
        CRPCPacket assembled;
        // Starts as true, so a refusal has to clear it.
        bool complete = true;
        EXPECT_EQ(assembled.AddPacket(*Packet(c.part), complete), kInvalidTelegram) << c.name;
        EXPECT_FALSE(complete) << c.name;
        EXPECT_EQ(assembled.GetSize(), 0u) << c.name;
    }
    // In the middle of an assembly too.
    auto r = MakeRequest(2000);
    std::unique_ptr<CRPCPacket> part;
    bool last = false;
    bool complete = false;
    CRPCPacket assembled;
    ASSERT_EQ(r->GetPart(0, 1024, part, last), kOk);
    ASSERT_EQ(assembled.AddPacket(*part, complete), kOk);
    // The part carries the number being assembled, so it is judged as a continuation; the refusal
    // also discards the 1024 bytes already taken.
    EXPECT_EQ(assembled.AddPacket(*Packet(PartBytes(1, 0x05, 40000, Bytes(40000))), complete), kInvalidTelegram);
    EXPECT_EQ(assembled.GetSize(), 0u);
}

TEST(RPCPacketTest, AccessorsOfShortPacketsAreSafe)
{
    // Four bytes of body are too few for a reply's extension. The accessors then answer 0, or -1
    // for the target, instead of reading past the end.
    auto p = Packet(PartBytes(17, 0x81, 4, Bytes(4)));
    EXPECT_EQ(p->GetDataSize(), 0u);
    EXPECT_EQ(p->GetExpectedSize(), 0u);
    EXPECT_EQ(p->GetRequestID(), 0);
    EXPECT_EQ(p->GetTargetID(), -1);
    auto request = MakeRequest(0);
    EXPECT_EQ(request->GetPacket()->GetTargetID(), 97);
    EXPECT_EQ(request->GetPacket()->GetTargetKey(), 3u);
    EXPECT_EQ(request->GetPacket()->GetJobParameter(), -1);
    EXPECT_EQ(request->GetPacket()->GetRequestID(), request->GetRequestID());
}

// The counter runs 1 ... 65535, wraps to 1 and passes over ids still live.
TEST(RPCRequestTest, IdsWrapAndSkipLiveOnes)
{
    auto live = std::make_unique<CRPCRequest>();
    // Held through the whole loop, so the counter has to pass over it.
    const WORD kept = live->GetRequestID();
    ASSERT_NE(kept, 0);
    EXPECT_EQ(CRPCRequest::Lookup(kept), live.get());
    bool wrapped = false;
    WORD previous = kept;
    // With one id held, 65534 are free; 65535 draws therefore go round the whole range and must
    // wrap. Each r gives its id back at the end of its round, yet the next draw moves on instead
    // of reusing it.
    for (int k = 0; k < 0xFFFF; ++k) {
        CRPCRequest r;
        ASSERT_NE(r.GetRequestID(), 0);
        ASSERT_NE(r.GetRequestID(), kept);
        if (r.GetRequestID() < previous) {
            // The neighbours of the wrap shift by one when the held id sits there: if it is 1, the
            // first id after the wrap is 2.
            EXPECT_EQ(previous, kept == 0xFFFF ? 0xFFFE : 0xFFFF);
            EXPECT_EQ(r.GetRequestID(), kept == 1 ? 2 : 1);
            wrapped = true;
        }
        previous = r.GetRequestID();
    }
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(CRPCRequest::Lookup(kept), live.get());
    live.reset();
    EXPECT_EQ(CRPCRequest::Lookup(kept), nullptr);
}

// With every id live none can be drawn; one freed anywhere is the next drawn.
TEST(RPCRequestTest, AFullTableDrawsNoIdUntilOneIsFreed)
{
    std::vector<std::unique_ptr<CRPCRequest>> live;
    for (;;) {
        auto r = std::make_unique<CRPCRequest>();
        // Id 0 means that none was free; such a request is not kept.
        if (r->GetRequestID() == 0)
            break;
        live.push_back(std::move(r));
    }
    // 65535 is the number of 16-bit values other than 0.
    ASSERT_EQ(live.size(), 0xFFFFu);
    EXPECT_EQ(CRPCRequest::NextID(), 0);
    // Both ends of the range and one id in between, so the search for a free id has to reach all
    // of it.
    for (const WORD freed : {WORD(1), WORD(0x7FC0), WORD(0xFFFF)}) {
        auto it = std::find_if(live.begin(), live.end(), [&](const auto& r) { return r->GetRequestID() == freed; });
        ASSERT_NE(it, live.end());
        it->reset();
        EXPECT_EQ(CRPCRequest::Lookup(freed), nullptr);
        // The freed slot in live is null until again is moved into it. That must happen before the
        // next round, whose search dereferences the slots up to its match.
        auto again = std::make_unique<CRPCRequest>();
        EXPECT_EQ(again->GetRequestID(), freed);
        EXPECT_EQ(CRPCRequest::Lookup(freed), again.get());
        *it = std::move(again);
    }
}

// Answers and control packets waiting in a queue take no id: more of them
// than there are ids leave every request its id, and no id finds them.
TEST(RPCRequestTest, QueuedAnswersTakeNoIds)
{
    CRPCRefArray queue;
    // 0x11000 is 69632, more than the 65535 ids there are. Had the queued answers taken ids, the
    // request below would get none.
    for (int k = 0; k < 0x11000; ++k) {
        auto answer = std::make_unique<CRPCRequest>(CRPCRequest::Answer{});
        std::unique_ptr<CGlbMem> none;
        ASSERT_EQ(k % 2 == 0 ? answer->CreateReply(kRPCReply, {0, WORD(k), 0}, none)
                             : answer->Create(kRPCCancelRequest, "ab", 2),
                  kOk)
            << k;
        queue.Add(std::move(answer));
    }
    auto request = std::make_unique<CRPCRequest>();
    ASSERT_NE(request->GetRequestID(), 0);
    // Read before the move, which leaves request empty.
    const WORD id = request->GetRequestID();
    queue.Add(std::move(request));
    // Answers have no id of their own, so a search for 0 must not hit one of them.
    EXPECT_EQ(queue.Find(0), nullptr);
    ASSERT_NE(queue.Find(id), nullptr);
    EXPECT_EQ(queue.Find(id)->GetRequestID(), id);
    // The answer to a caller's request 0 says 0, not an id of this process.
    auto answer = std::make_unique<CRPCRequest>(CRPCRequest::Answer{});
    auto packet = Packet(PartBytes(17, 0x80, 10, Bytes(10)));
    answer->Attach(packet, 0);
    EXPECT_EQ(answer->GetPacket()->GetRequestID(), 0);
    // Entry 0 is the first one added, the reply made for k = 0, so it names request 0.
    EXPECT_EQ(queue.Take(0)->GetPacket()->GetRequestID(), 0) << "the queue's order";
}

// A route keyed by an id drawn for it holds the id: however many requests
// are drawn while it lives, none takes it (else its reply would go astray).
TEST(RPCRequestTest, ARoutesIdIsNotDrawnWhileTheRouteLives)
{
    auto routes = std::make_unique<CRPCLinkInfoMap>();
    // Drawing alone does not reserve the id; the route set under it does.
    const WORD key = CRPCRequest::NextID();
    routes->SetAt(key, 7, nullptr);
    routes->SetAt(key, 8, nullptr);  // the same route again holds it once
    std::vector<std::unique_ptr<CRPCRequest>> live;
    for (;;) {
        auto r = std::make_unique<CRPCRequest>();
        if (r->GetRequestID() == 0)
            break;
        ASSERT_NE(r->GetRequestID(), key);
        live.push_back(std::move(r));
    }
    // One fewer than the full 65535, as the route holds its key.
    EXPECT_EQ(live.size(), 0xFFFEu);
    RPCLinkInfoTp route;
    ASSERT_TRUE(routes->Take(key, route));
    // The second SetAt replaced the 7. Since it did not count the id twice, one Take is enough to
    // free it.
    EXPECT_EQ(route.otherId, 8);
    // All other ids are still live, so the key is the only one that can be drawn, and it is drawn
    // only if Take gave it back.
    EXPECT_EQ(CRPCRequest::NextID(), key);
    // A map that ends gives its keys back too.
    routes->SetAt(key, 9, nullptr);
    // The route is set again and holds the key, so no id is left.
    EXPECT_EQ(CRPCRequest::NextID(), 0);
    routes.reset();
    EXPECT_EQ(CRPCRequest::NextID(), key);
}

TEST(RPCRequestTest, ReplyTakesTheBufferAndEndRequestEndsTheRecord)
{
    CRPCRequest reply;
    auto data = std::make_unique<CGlbMem>();
    data->AddTail("abc", 3);
    ASSERT_EQ(reply.CreateReply(kRPCReply, {0x10018, 9, 3}, data), kOk);
    // CreateReply takes the buffer over and leaves the caller's pointer null. The second call
    // shows that it does so even when it refuses the type, so a caller cannot reuse the buffer
    // after a failure.
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(reply.GetPacket()->GetDataSize(), 3u);
    EXPECT_EQ(reply.GetPacket()->GetRequestID(), 9);
    auto other = std::make_unique<CGlbMem>();
    EXPECT_EQ(reply.CreateReply(kRPCRequest, {}, other), kInvalidArgument);
    EXPECT_EQ(other, nullptr);

    CommResTp res;
    // A plain pointer, not deleted here: EndRequest ends the record, and r must not be used after
    // it. The result reaches the caller through res.
    auto r = new CRPCRequest;
    ASSERT_EQ(r->CreateRequest(kRPCRequest, "x", 1, &res, 10, nullptr, -17, 0, -1), kOk);
    EXPECT_FALSE(r->ReplyMarshalled());
    CRPCRequest::EndRequest(r, 0x10022);
    EXPECT_EQ(res.m_EndResult, 0x10022u);
}

namespace {

// Keeps only the latest message, with both parameters narrowed to 32 bits.
struct Posted : MessageSink {
    void Post(DWORD message, uintptr_t wParam, intptr_t lParam) override
    {
        last = {message, DWORD(wParam), DWORD(lParam)};
    }
    std::vector<DWORD> last;
};

}  // namespace

TEST(RPCRequestTest, ProgressIsCappedAt1000)
{
    Posted sink;
    WndMsgTp msg{&sink, 1234};
    CommResTp res;
    // The top 16 bits of the handle are 7, and they come back in the upper half of lParam.
    res.SetJobHndl(JobHndlTp(uint64_t(0x0007000000000042)));
    CRPCRequest r;
    ASSERT_EQ(r.CreateRequest(kRPCRequest, "x", 1, &res, 10, &msg, 97, 0, -1), kOk);
    r.PostProgress(5000, 1001);
    // The second argument goes to wParam and the first to the low half of lParam, both cut to 1000
    // here. The expected lParam is 7 * 65536 + 1000 = 459752.
    EXPECT_EQ(sink.last, (std::vector<DWORD>{1234, 1000, 1000 | 7u << 16}));
    r.PostProgress(250, 10);
    EXPECT_EQ(sink.last, (std::vector<DWORD>{1234, 10, 250 | 7u << 16}));
}

namespace {

}  // namespace

TEST(RPCMarshalTest, RequestAndReplyBothWays)
{
    plat::testing::TempDir dir;
    const std::string file = dir.Path() + "/result.bin";
    // The length 12 is given because the text holds a zero byte, at which a plain C string would
    // end.
    std::ofstream(file, std::ios::binary) << std::string("file\0content", 12);
    // One round without a file and one with. The cast gives both list elements the same type,
    // without which the list's type could not be deduced.
    for (const char* name : {static_cast<const char*>(nullptr), file.c_str()}) {
        CommResTp sent(nullptr, nullptr, 0x1122334455667788ull);
        std::unique_ptr<CGlbMem> req;
        ASSERT_EQ(redir::MarshalReq("G00000", 6, name, sent, 4000, req), kOk);
        CommResTp got;
        BYTE* data = nullptr;
        DWORD length = 0;
        std::string tempName;
        DWORD timeout = 0;
        // Preset to 0xFF, so the 0 expected below has to be written by UnmarshalReq.
        BYTE flags = 0xFF;
        ASSERT_EQ(redir::UnmarshalReq(*req, data, length, tempName, got, timeout, flags), kOk);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length), "G00000");
        // Measured after unmarshalling, the buffer is just the head and the 6 data bytes, in the
        // round with a file too.
        EXPECT_EQ(req->GetSize(), redir::kReqHeadSize + 6);
        EXPECT_EQ(got.m_Value, 0x1122334455667788ull);
        EXPECT_EQ(timeout, 4000u);
        EXPECT_EQ(flags, 0);
        if (name) {
            // The receiver gets a file of its own with the same content, not the sender's path,
            // and has to remove it when done.
            EXPECT_NE(tempName, file);
            EXPECT_NE(tempName.find("PQ_"), std::string::npos);
            EXPECT_EQ(plat::testing::TempDir::Read(tempName), std::string("file\0content", 12));
            std::remove(tempName.c_str());
        } else {
            EXPECT_TRUE(tempName.empty());
        }

        CommResTp done(nullptr, nullptr, 77);
        done.m_Word1 = 0x1234;
        done.m_Word2 = 0x5678;
        done.m_EndResult = 0x10008;
        done.m_Reply.AddTail("g00062", 6);
        // A reply names its file in m_Text; the name that comes back leads to the same 12 bytes.
        if (name)
            done.m_Text = name;
        std::unique_ptr<CGlbMem> reply;
        ASSERT_EQ(redir::MarshalReply(done, reply), kOk);
        CommResTp back;
        ASSERT_EQ(redir::UnmarshalReply(*reply, back), kOk);
        EXPECT_EQ(back.m_Word1, 0x1234);
        EXPECT_EQ(back.m_Word2, 0x5678);
        EXPECT_EQ(back.m_Value, 77u);
        EXPECT_EQ(back.m_EndResult, 0x10008u);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(back.m_Reply.GetPtr()), back.m_Reply.GetSize()), "g00062");
        if (name) {
            EXPECT_EQ(plat::testing::TempDir::Read(back.m_Text), std::string("file\0content", 12));
            std::remove(back.m_Text.c_str());
        } else {
            EXPECT_TRUE(back.m_Text.empty());
        }
    }
    std::unique_ptr<CGlbMem> none;
    CommResTp res;
    // A file that cannot be opened is reported while marshalling, before anything could be sent.
    EXPECT_EQ(redir::MarshalReq("x", 1, (dir.Path() + "/missing").c_str(), res, 1, none), kFileOpenFailed);
}

// Lengths whose 32-bit sum wraps to the buffer's size are refused.
TEST(RPCMarshalTest, WrappingLengthsAreRefused)
{
    auto put = [](Bytes& b, size_t at, DWORD v) {
        for (int k = 0; k < 4; ++k)
            b[at + k] = BYTE(v >> (8 * k));
    };
    Bytes req(redir::kReqHeadSize + 4);
    // 0xFFFFFFFF + 5 is 4 in 32 bits, exactly the 4 bytes behind the head, so a check on the
    // wrapped sum would accept it. The reply does the same with 0xFFFFFFF0 + 0x14 = 4.
    put(req, 4, 0xFFFFFFFF);
    put(req, 20, 5);
    put(req, 24, 0);
    Bytes rep(redir::kReplyHeadSize + 4);
    put(rep, 20, 0xFFFFFFF0);
    put(rep, 24, 0x14);
    Bytes version(redir::kReqHeadSize);
    version[0] = 1;
    struct Case {
        const char* name;
        Bytes bytes;
        bool isReply;
        DWORD result;
    } cases[] = {
        {"request lengths wrap", req, false, kInvalidArgument},
        {"reply lengths wrap", rep, true, kInvalidArgument},
        {"request too short", Bytes(27), false, kInvalidArgument},
        {"reply too short", Bytes(31), true, kInvalidArgument},
        {"unknown version", version, false, kRedirBadVersion},
    };
    for (auto& c : cases) {
        CGlbMem buf;
        buf.AddTail(c.bytes.data(), DWORD(c.bytes.size()));
        CommResTp res;
        if (c.isReply) {
            EXPECT_EQ(redir::UnmarshalReply(buf, res), c.result) << c.name;
        } else {
            BYTE* data = nullptr;
            DWORD length = 0, timeout = 0;
            std::string name;
            BYTE flags = 0;
            EXPECT_EQ(redir::UnmarshalReq(buf, data, length, name, res, timeout, flags), c.result) << c.name;
            // A refused request must not leave a pointer into the buffer behind.
            EXPECT_EQ(data, nullptr) << c.name;
        }
    }
}
