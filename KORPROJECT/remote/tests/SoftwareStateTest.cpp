/*
 * Checks the record that request 521 answers with while a document is there, and the result and
 * reply it gives without one.
 */
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/SoftwareState.h"
#include "FakeDocuments.h"
#include "RemoteTestSupport.h"

#include <gtest/gtest.h>

using namespace remote;
using namespace remotetest;

TEST(SoftwareStateTest, RecordWithAndWithoutDocument)
{
    FakeDocuments documents;
    documents.transferRunning = true;
    SoftwareStateHandler handler(documents, {"KorQProject", "V 1.02.03", 0x01020003});
    RequestDispatcher dispatcher;
    handler.Register(dispatcher);

    Dispatched d = Dispatch(dispatcher, Request(521, {}));
    ASSERT_EQ(d.result, 0u);
    // 12 bytes of reply head, then the record: 128 for the name, 5 for version and transfer flag,
    // 1024 that stay zero.
    ASSERT_EQ(d.reply.size(), 12u + 1157u);
    EXPECT_EQ(d.reply[0], 0x67);  // reply code 615
    const std::string name(reinterpret_cast<const char*>(&d.reply[12]));
    EXPECT_EQ(name, "KorQProject V 1.02.03");
    // 0x01020003 low byte first, then 1 for the running transfer.
    EXPECT_EQ(Bytes(d.reply.begin() + 12 + 128, d.reply.begin() + 12 + 133), Hex("03 00 02 01 01"));
    EXPECT_EQ(Bytes(d.reply.begin() + 12 + 133, d.reply.end()), Bytes(1024, 0));

    documents.hasDocument = false;
    d = Dispatch(dispatcher, Request(521, {}));
    EXPECT_EQ(d.result, kErrWrongState);
    // A refusal still leaves a zeroed record, but without the 12 bytes of head.
    EXPECT_EQ(d.reply, Bytes(1157, 0));
}
