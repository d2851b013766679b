/*
 * Checks that the protocol factory turns known ids into the right classes and refuses unknown
 * ones, and that the dummy protocol hands bytes through with no framing in either direction. The
 * protocols are built with a null port, so only construction and the handling of byte buffers are
 * exercised here.
 */
#include "COMM/core/CommResults.h"
#include "COMM/protocols/DoranProtocol.h"
#include "COMM/protocols/DummyProtocol.h"
#include "COMM/protocols/KorvenRProtocol.h"
#include "COMM/protocols/QuendorProtocol.h"
#include "COMM/protocols/VdEWProtocol.h"

#include <gtest/gtest.h>

#include <memory>

using namespace comm;

TEST(ProtocolFactoryTest, UnknownIdsGive259)
{
    for (int id : {-1, 2, 14, 19, 47, 50, 63, 65, 95, 99, 1000}) {
        // The non-null start value shows that the factory itself clears the pointer on failure
        // instead of leaving it as it was.
        CProtocol* p = reinterpret_cast<CProtocol*>(1);
        EXPECT_EQ(CProtocol::ConstructProtocol(id, nullptr, p), kUnknownProtocol) << id;
        EXPECT_EQ(p, nullptr) << id;
    }
    CProtocol* p = nullptr;
    ASSERT_EQ(CProtocol::ConstructProtocol(15, nullptr, p), kOk);
    // The caller owns what the factory returns; from here on it is freed however the test ends.
    std::unique_ptr<CProtocol> owned(p);
    int id = 0;
    p->GetInfo(id);
    EXPECT_EQ(id, 15);
    EXPECT_NE(dynamic_cast<CDummyProtocol*>(p), nullptr);
}

TEST(DummyProtocolTest, PassesBytesThroughUnchanged)
{
    CDummyProtocol dummy(nullptr);
    EXPECT_EQ(dummy.NrOfFramingBytes(), 0);
    EXPECT_EQ(dummy.MaxNrRetries(), 0);
    EXPECT_EQ(dummy.OutputDataSize(17), 17u);
    EXPECT_TRUE(dummy.KickCheckBuffer(nullptr, 0, 0));

    BYTE out[4] = {};
    DWORD n = 0;
    char payload[] = "abcd";
    EXPECT_EQ(dummy.CreateTg(1, payload, 4, out, 4, n, nullptr), kOk);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "abcd");
    // Room for 3 bytes is too little for 4. An empty payload and a null input or output pointer
    // are refused with the same code.
    EXPECT_EQ(dummy.CreateTg(1, payload, 4, out, 3, n, nullptr), kInvalidArgument);
    EXPECT_EQ(dummy.CreateTg(1, payload, 0, out, 4, n, nullptr), kInvalidArgument);
    EXPECT_EQ(dummy.CreateTg(1, nullptr, 4, out, 4, n, nullptr), kInvalidArgument);
    EXPECT_EQ(dummy.CreateTg(1, payload, 4, nullptr, 4, n, nullptr), kInvalidArgument);

    // Without framing a reply is complete as it stands: 0 leading bytes, 9 of payload, 9 consumed.
    TgOrder order;
    BYTE reply[9] = {};
    EXPECT_EQ(dummy.CheckBuffer(reply, 9, order, nullptr), kOk);
    EXPECT_EQ(order.action, TgOrder::kComplete);
    EXPECT_EQ(order.LeadingBytes(), 0u);
    EXPECT_EQ(order.PayloadLength(), 9u);
    EXPECT_EQ(order.ConsumedBytes(), 9u);
}

TEST(ProtocolFactoryTest, TelegramProtocolIdsGiveTheirClasses)
{
    // dynamic_cast needs its target type at compile time, so each row carries a captureless
    // lambda, which converts to a plain function pointer.
    struct Case {
        int id;
        bool (*is)(CProtocol*);
    };
    const Case cases[] = {
        {0, [](CProtocol* p) { return dynamic_cast<CDoranProtocol*>(p) != nullptr; }},
        {1, [](CProtocol* p) { return dynamic_cast<CDoranProtocol*>(p) != nullptr; }},
        {16, [](CProtocol* p) { return dynamic_cast<CQuendorProtocol*>(p) != nullptr; }},
        {17, [](CProtocol* p) { return dynamic_cast<CQuendorProtocol*>(p) != nullptr; }},
        {18, [](CProtocol* p) { return dynamic_cast<CQuendorProtocol*>(p) != nullptr; }},
        {48, [](CProtocol* p) { return dynamic_cast<CVdEWProtocol*>(p) != nullptr; }},
        {64, [](CProtocol* p) { return dynamic_cast<CKorvenRProtocol*>(p) != nullptr; }},
        {49, [](CProtocol* p) { return dynamic_cast<CVdEWProtocol*>(p) != nullptr; }},
    };
    for (const Case& c : cases) {
        CProtocol* p = nullptr;
        ASSERT_EQ(CProtocol::ConstructProtocol(c.id, nullptr, p), kOk) << c.id;
        std::unique_ptr<CProtocol> owned(p);
        // No row has the id -1, so a GetInfo that wrote nothing would be noticed.
        int id = -1;
        p->GetInfo(id);
        EXPECT_EQ(id, c.id);
        EXPECT_TRUE(c.is(p)) << c.id;
    }
}
