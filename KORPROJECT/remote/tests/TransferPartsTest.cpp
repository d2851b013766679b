#include "KORPROJECT/remote/BasicHandlers.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/RequestBudget.h"
#include "KORPROJECT/remote/TransferParts.h"
#include "RemoteTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace remote;
using namespace remotetest;

namespace {

// A transfer part {id, last, 0, n, data}.
Bytes Part(uint8_t id, bool last, const Bytes& data)
{
    Bytes out = Request(0, data);
    out[0] = id;
    out[1] = last ? 1 : 0;
    return out;
}

Bytes Pattern(size_t size, uint8_t seed)
{
    Bytes b(size);
    for (size_t k = 0; k < size; ++k)
        b[k] = uint8_t(k * 13 + seed);
    return b;
}

class TransferPartsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterBasicHandlers(dispatcher);
        dispatcher.Register(kEchoCode, 0, Echo);
    }

    // Sends a packet in parts of the given size and collects the whole reply.
    uint32_t Transfer(ITirOLEDataTransferSrv& srv, uint8_t id, const Bytes& packet, Bytes& reply,
                      std::vector<size_t>* partSizes = nullptr)
    {
        size_t at = 0;
        while (packet.size() - at > ITirOLEDataTransferSrv::kMaxPartData) {
            const Bytes chunk(packet.begin() + at, packet.begin() + at + ITirOLEDataTransferSrv::kMaxPartData);
            if (const uint32_t r = srv.PutRequestPart(Part(id, false, chunk)))
                return r;
            at += chunk.size();
        }
        Bytes part;
        const uint32_t result = srv.ProcessRequest(Part(id, true, Bytes(packet.begin() + at, packet.end())), part);
        reply.clear();
        while (result == 0) {
            if (partSizes)
                partSizes->push_back(part.size() - 8);
            EXPECT_EQ(part[0], id);
            reply.insert(reply.end(), part.begin() + 8, part.end());
            if (part[1] == 1)
                break;
            EXPECT_EQ(srv.GetReplyPart(part), 0u);
        }
        return result;
    }

    RequestDispatcher dispatcher;
    RequestBudget budget;
    ITirOLEDataTransferSrv srv{dispatcher, budget};
};

}  // namespace

TEST_F(TransferPartsTest, NoOperationInOnePart)
{
    Bytes reply;
    EXPECT_EQ(srv.ProcessRequest(Hex("07 01 00 00 08 00 00 00 78 02 00 00 00 00 00 00"), reply), 0u);
    EXPECT_EQ(reply, Hex("07 01 00 00 0C 00 00 00 64 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_FALSE(srv.InTransfer());
}

TEST_F(TransferPartsTest, PacketsAroundThePartSizeBothWays)
{
    // Echo data sizes whose request and reply packets lie just below, at and above one part.
    for (size_t packetSize : {size_t(40000), size_t(40001), size_t(100 * 1024)}) {
        const Bytes packet = Request(kEchoCode, Pattern(packetSize - 8, uint8_t(packetSize)));
        Bytes reply;
        std::vector<size_t> parts;
        ASSERT_EQ(Transfer(srv, 3, packet, reply, &parts), 0u) << packetSize;
        ASSERT_EQ(reply.size(), packetSize + 4) << packetSize;
        EXPECT_TRUE(std::equal(packet.begin() + 8, packet.end(), reply.begin() + 12)) << packetSize;
        EXPECT_EQ(parts.front(), std::min<size_t>(reply.size(), 40000)) << packetSize;
    }
    // A reply of exactly 40000 and of 40001 bytes.
    for (size_t replySize : {size_t(40000), size_t(40001)}) {
        const Bytes packet = Request(kEchoCode, Pattern(replySize - 12, 1));
        Bytes first;
        ASSERT_EQ(srv.ProcessRequest(Part(7, true, packet), first), 0u);
        const Bytes head = {7, uint8_t(replySize == 40000 ? 1 : 0), 0, 0, 0x40, 0x9C, 0, 0};
        EXPECT_EQ(Bytes(first.begin(), first.begin() + 8), head);
        EXPECT_EQ(first.size(), 40008u);
        if (replySize == 40001) {
            Bytes last;
            ASSERT_EQ(srv.GetReplyPart(last), 0u);
            EXPECT_EQ(Bytes(last.begin(), last.begin() + 8), Hex("07 01 00 00 01 00 00 00"));
            EXPECT_EQ(last.size(), 9u);
        }
        Bytes none;
        EXPECT_EQ(srv.GetReplyPart(none), kPartOutOfOrder);
        EXPECT_TRUE(none.empty());
    }
}

TEST_F(TransferPartsTest, BadPartsAndOutOfOrderCalls)
{
    const Bytes noop = Hex("78 02 00 00 00 00 00 00");
    Bytes reply;
    struct Case {
        const char* name;
        Bytes part;
        uint32_t result;
    };
    const Case cases[] = {
        {"under the head", Hex("01 01 00 00 00 00 00"), kPartTooShort},
        {"head claims one more byte", Hex("01 01 00 00 09 00 00 00 78 02 00 00 00 00 00 00"), kPartTooShort},
        {"head claims near 4 GiB", Hex("01 01 00 00 F8 FF FF FF 78 02 00 00 00 00 00 00"), kPartTooShort},
        {"longer array than its head", Hex("01 01 00 00 08 00 00 00 78 02 00 00 00 00 00 00 FF FF"), 0},
        {"not the last part", Part(1, false, noop), kPartOutOfOrder},
        {"dispatcher's refusal", Part(1, true, Hex("F5 01 00 00 00 00 00 00")), kBadRequest},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(srv.ProcessRequest(c.part, reply), c.result) << c.name;
        EXPECT_EQ(reply.empty(), c.result != 0) << c.name;
    }

    // PutRequestPart with the last-part flag discards the collected parts.
    ASSERT_EQ(srv.PutRequestPart(Part(2, false, Hex("27 02 00 00 02 00 00 00"))), 0u);
    EXPECT_EQ(srv.PutRequestPart(Part(2, true, Hex("AA BB"))), kPartOutOfOrder);
    EXPECT_FALSE(srv.InTransfer());
    EXPECT_EQ(srv.ProcessRequest(Part(2, true, Hex("AA BB")), reply), kBadRequest);
    // A short part in PutRequestPart, and GetReplyPart with nothing pending.
    EXPECT_EQ(srv.PutRequestPart(Hex("02 00 00")), kPartTooShort);
    EXPECT_EQ(srv.GetReplyPart(reply), kPartOutOfOrder);
}

TEST_F(TransferPartsTest, NewTransactionIdStartsOver)
{
    ASSERT_EQ(srv.PutRequestPart(Part(4, false, Hex("27 02 00 00 02 00 00 00 AA"))), 0u);
    // A packet under another id: the collected part is dropped.
    Bytes reply;
    ASSERT_EQ(srv.ProcessRequest(Part(5, true, Hex("27 02 00 00 01 00 00 00 CC")), reply), 0u);
    EXPECT_EQ(reply, Part(5, true, Hex("8B 02 00 00 01 00 00 00 00 00 00 00 CC")));
    // A pending reply is dropped by the next request.
    ASSERT_EQ(srv.ProcessRequest(Part(6, true, Request(kEchoCode, Bytes(40001 - 12))), reply), 0u);
    EXPECT_EQ(srv.PutRequestPart(Part(6, false, Hex("27 02"))), 0u);
    EXPECT_EQ(srv.GetReplyPart(reply), kPartOutOfOrder);
}

// A caller that sends parts without ever the last one cannot grow the program:
// past the largest request the collection is refused with 3 and dropped.
TEST_F(TransferPartsTest, ARequestPastTheLargestIsRefusedAndDropped)
{
    const size_t limit = ITirOLEDataTransferSrv::kMaxRequestSize;
    const Bytes head = Hex("27 02 00 00 00 00 00 00");  // echo; its length never matches
    struct Case {
        const char* name;
        size_t partSize;
        bool lastByProcess;  // the part past the limit comes with the last-part flag
    };
    const Case cases[] = {
        {"parts of 1 MiB, then a put past the limit", 1024 * 1024, false},
        {"parts of 1 MiB, then the last part past the limit", 1024 * 1024, true},
        {"one part of the limit and one byte", limit + 1, false},
    };
    for (const auto& c : cases) {
        const Bytes data(c.partSize, 0x5A);
        size_t collected = 0;
        uint32_t result = srv.PutRequestPart(Part(3, false, head));
        collected += head.size();
        while (result == 0 && collected + data.size() <= limit) {
            result = srv.PutRequestPart(Part(3, false, data));
            collected += data.size();
        }
        ASSERT_EQ(result, 0u) << c.name;
        EXPECT_TRUE(srv.InTransfer()) << c.name;
        Bytes reply;
        const uint32_t refused = c.lastByProcess ? srv.ProcessRequest(Part(3, true, data), reply)
                                                 : srv.PutRequestPart(Part(3, false, data));
        EXPECT_EQ(refused, kErrWrongState) << c.name;
        EXPECT_FALSE(srv.InTransfer()) << c.name << ": the collected parts are dropped";
        // The same transaction starts afresh.
        ASSERT_EQ(srv.ProcessRequest(Part(3, true, Hex("78 02 00 00 00 00 00 00")), reply), 0u) << c.name;
    }
    // A request of exactly the limit still runs.
    Bytes reply;
    EXPECT_EQ(Transfer(srv, 4, Request(kEchoCode, Bytes(limit - 8, 0x11)), reply), 0u);
    EXPECT_EQ(reply.size(), limit + 4);
}

// All callers' unfinished requests share one bound: a part that would pass it
// drops the largest request, whose caller learns it at its next part, and the
// others go on; however many callers there are, the bound holds.
TEST_F(TransferPartsTest, AllCallersUnfinishedRequestsShareOneBound)
{
    constexpr uint64_t kMiB = 1024 * 1024;
    RequestBudget shared(3 * kMiB);
    ITirOLEDataTransferSrv big{dispatcher, shared}, small{dispatcher, shared}, next{dispatcher, shared};
    const Bytes mib(kMiB, 0x5A);
    const Bytes head = Hex("27 02 00 00 00 00 00 00");  // echo; its length never matches
    ASSERT_EQ(big.PutRequestPart(Part(1, false, head)), 0u);
    ASSERT_EQ(big.PutRequestPart(Part(1, false, mib)), 0u);
    ASSERT_EQ(big.PutRequestPart(Part(1, false, mib)), 0u);
    const Bytes packet = Request(kEchoCode, Pattern(30000, 3));  // its reply fits one part
    const size_t split = 15000;
    ASSERT_EQ(small.PutRequestPart(Part(2, false, Bytes(packet.begin(), packet.begin() + split))), 0u);

    EXPECT_EQ(next.PutRequestPart(Part(3, false, mib)), 0u);
    EXPECT_FALSE(big.InTransfer());
    EXPECT_EQ(big.PutRequestPart(Part(1, false, mib)), kErrWrongState);
    Bytes reply;
    ASSERT_EQ(small.ProcessRequest(Part(2, true, Bytes(packet.begin() + split, packet.end())), reply), 0u);
    EXPECT_EQ(reply.size(), 8 + packet.size() + 4);
    // The caller whose part does not fit is the largest itself: refused at once.
    EXPECT_EQ(next.PutRequestPart(Part(3, false, Bytes(2 * kMiB + 1, 0x5A))), kErrWrongState);
    EXPECT_FALSE(next.InTransfer());

    std::vector<std::unique_ptr<ITirOLEDataTransferSrv>> many;
    for (int k = 0; k < 40; ++k)
        many.push_back(std::make_unique<ITirOLEDataTransferSrv>(dispatcher, shared));
    for (int round = 0; round < 2; ++round) {
        for (auto& caller : many) {
            caller->PutRequestPart(Part(9, false, mib));
            uint64_t held = 0;
            for (const auto& each : many)
                held += each->CollectedBytes();
            ASSERT_LE(held, 3 * kMiB);
        }
    }
}
