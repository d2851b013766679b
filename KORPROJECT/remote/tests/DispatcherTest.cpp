/*
 * Checks RequestDispatcher from raw packet to finished reply, and the change gate in front of its
 * handlers. The fixture gives a dispatcher the basic handlers plus an echo and a failing one; a
 * table of packets then pins down the length checks, the code checks and the layout of a reply.
 * The later tests build their own dispatcher with a gate that they switch by hand. A change asks
 * the gate, holds it, runs and releases it. Handlers and callbacks capture the tests' locals by
 * reference, so those locals have to outlive the dispatches.
 */
#include "KORPROJECT/remote/BasicHandlers.h"
#include "KORPROJECT/remote/ChangeGate.h"
#include "KORPROJECT/remote/ErrTextLanguage.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/RequestDispatcher.h"
#include "RemoteTestSupport.h"
#include "WVS/errors/Components.h"
#include "WVS/errors/ErrText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

using namespace remote;
using namespace remotetest;

namespace {

// A handler that fails and leaves reply data behind.
uint32_t FailWithData(CGlbMem&, CGlbMem& reply)
{
    // These two bytes come back without the 12-byte reply head: a result other than 0 leaves the
    // head off but keeps what the handler wrote.
    reply.AddTail("\x01\x02", 2);
    return kNoDeviceWithId;
}

struct DispatchCase {
    const char* name;
    Bytes packet;
    uint32_t result;
    Bytes reply;
};

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterBasicHandlers(dispatcher);
        // The second argument is the least data size: 3 bytes are answered with kBadRequest, 4 are
        // echoed. With 0, as for 550, a request without data is enough.
        ASSERT_TRUE(dispatcher.Register(kEchoCode, 4, Echo));
        ASSERT_TRUE(dispatcher.Register(550, 0, FailWithData));
    }
    RequestDispatcher dispatcher;
};

}  // namespace

TEST_F(DispatcherTest, PacketsAndTheirAnswers)
{
    // Numbers in a packet are little-endian: 78 02 00 00 is code 0x278 = 632, and the next four
    // bytes give the size of the data behind the 8-byte head. That size has to match exactly. With
    // F8 FF FF FF, 0xFFFFFFF8 + 8 wraps to 0 in 32 bits, so a sum taken in that width would make
    // the packet look long enough. A reply has a 12-byte head with its code, its data size and
    // four more bytes, 0 here; the constant's 20 4E 00 00 is 20000.
    const DispatchCase cases[] = {
        {"no-op", Hex("78 02 00 00 00 00 00 00"), 0, Hex("64 00 00 00 00 00 00 00 00 00 00 00")},
        {"no-op, data ignored", Hex("78 02 00 00 02 00 00 00 AA BB"), 0, Hex("64 00 00 00 00 00 00 00 00 00 00 00")},
        {"length one more than sent", Hex("78 02 00 00 01 00 00 00"), kBadRequest, {}},
        {"length one less than sent", Hex("78 02 00 00 00 00 00 00 00"), kBadRequest, {}},
        {"length near 4 GiB", Hex("78 02 00 00 F8 FF FF FF"), kBadRequest, {}},
        {"under 8 bytes", Hex("78 02 00 00 00 00 00"), kBadRequest, {}},
        {"empty", {}, kBadRequest, {}},
        {"constant", Hex("77 02 00 00 00 00 00 00"), 0, Hex("69 02 00 00 04 00 00 00 00 00 00 00 20 4E 00 00")},
        {"code 501", Request(501, {}), kBadRequest, {}},
        {"code 499", Request(499, {}), kBadRequest, {}},
        {"code 648", Request(648, {}), kBadRequest, {}},
        {"code 0x0278 with a high word", Hex("78 02 01 00 00 00 00 00"), 0, Hex("64 00 00 00 00 00 00 00 00 00 00 00")},
        {"reserved 519", Request(519, {1, 2}), kNotSupported, {}},
        {"reserved 520", Request(520, {}), kNotSupported, {}},
        {"failing handler keeps its data", Request(550, {}), kNoDeviceWithId, Hex("01 02")},
        {"echo below its minimum size", Request(kEchoCode, Hex("01 02 03")), kBadRequest, {}},
        {"echo at its minimum size", Request(kEchoCode, Hex("01 02 03 04")), 0,
         Hex("8B 02 00 00 04 00 00 00 00 00 00 00 01 02 03 04")},
        {"error text below 8 bytes", Request(500, Hex("01 00 00 00 00 00 00")), kBadRequest, {}},
    };
    for (const auto& c : cases) {
        const Dispatched d = Dispatch(dispatcher, c.packet);
        EXPECT_EQ(d.result, c.result) << c.name;
        EXPECT_EQ(d.reply, c.reply) << c.name;
    }
}

// The request block is changed in place: its 8-byte head is cut off, so 5 of its 13 bytes are left
// after the call. Code that needs the packet afterwards has to copy it first.
TEST_F(DispatcherTest, RequestBlockKeepsOnlyTheDataAndReplyIsEmptiedFirst)
{
    CGlbMem request, reply;
    Fill(request, Request(kEchoCode, Hex("05 06 07 08 09")));
    Fill(reply, Hex("EE EE"));
    ASSERT_EQ(dispatcher.DispatchRequest(request, reply), 0u);
    EXPECT_EQ(Of(request), Hex("05 06 07 08 09"));
    EXPECT_EQ(Of(reply), Hex("8B 02 00 00 05 00 00 00 00 00 00 00 05 06 07 08 09"));

    // A refused code has to empty the reply too; otherwise the old EE would look like data of this
    // answer.
    Fill(request, Request(501, {}));
    Fill(reply, Hex("EE"));
    EXPECT_EQ(dispatcher.DispatchRequest(request, reply), kBadRequest);
    EXPECT_EQ(reply.GetSize(), 0u);
}

TEST_F(DispatcherTest, OnlyCodesOfTheProtocolTakeHandlers)
{
    // 501 and 648 are refused although the handler is valid, 632 because the handler is null. The
    // refusal shows in the returned false, which is why the fixture asserts its own Register
    // calls.
    EXPECT_FALSE(dispatcher.Register(501, 0, Echo));
    EXPECT_FALSE(dispatcher.Register(648, 0, Echo));
    EXPECT_FALSE(dispatcher.Register(632, 0, nullptr));
}

TEST_F(DispatcherTest, ErrorTextByLanguageIndex)
{
    const uint32_t code = kBadRequest;
    struct {
        int32_t index;
        zebutil::LanguageID language;
    } const cases[] = {{0, zebutil::LangGR}, {1, zebutil::LangFR}, {2, zebutil::LangUK},  {3, zebutil::LangNL},
                       {4, zebutil::LangIT}, {5, zebutil::LangDefault}, {6, zebutil::LangES}, {7, zebutil::LangSF},
                       {8, zebutil::LangHU}, {9, zebutil::LangDefault}, {-1, zebutil::LangDefault}};
    for (const auto& c : cases) {
        // Indices 5, 9 and -1 have no language of their own and fall back to LangDefault, so an
        // unknown index still gets a text and result 0.
        EXPECT_EQ(zebutil::LanguageOfIndex(c.index), c.language) << c.index;
        // The 8 data bytes are the error code and then the index, both lowest byte first; index -1
        // goes out as FF FF FF FF.
        const Bytes data = {uint8_t(code), uint8_t(code >> 8), uint8_t(code >> 16), uint8_t(code >> 24),
                            uint8_t(c.index), uint8_t(c.index >> 8), uint8_t(c.index >> 16), uint8_t(c.index >> 24)};
        const Dispatched d = Dispatch(dispatcher, Request(500, data));
        ASSERT_EQ(d.result, 0u) << c.index;
        // At most 255 characters are sent, so with its closing zero the text takes no more than
        // 256 bytes.
        const std::string text = zebutil::GetErrText(code, c.language).substr(0, 255);
        Bytes expected = Hex("58 02 00 00 00 00 00 00 00 00 00 00 02 00 07 00");
        expected.insert(expected.end(), text.begin(), text.end());
        expected.push_back(0);
        // The size field leaves out the 12-byte head: a text of 10 characters makes 16 + 10 + 1 =
        // 27 bytes, so 15 is written at offset 4. memcpy writes in host order, which is the
        // packet's order on a little-endian machine.
        const uint32_t n = uint32_t(expected.size() - 12);
        std::memcpy(expected.data() + 4, &n, 4);
        EXPECT_EQ(d.reply, expected) << c.index;
    }
}

// A program that can say whether it may change now, and counts what holds it.
class GateOfAProgram : public ChangeGate {
public:
    // A hold counts as busy too, so a running change keeps out further changes even when busy is
    // false.
    uint32_t Refusal() const override { return busy || holds != 0 ? kProgramBusy : 0; }
    void Hold() override { ++holds; }
    void Release() override { --holds; }
    bool busy = true;
    int holds = 0;
};

// While the program is busy, requests that would change the project or the
// transfer are refused at once; the others run. A change that runs holds the
// program busy for the requests that arrive during it.
TEST_F(DispatcherTest, ChangesAreRefusedAsBusyAndAChangeHoldsTheProgram)
{
    // The two lists name 25 codes, 9 that change something and 16 that do not. A code that moves
    // from one group to the other has to move here as well.
    const std::vector<uint16_t> changing = {513, 514, 515, 516, 523, 551, 641, 642, 646};
    const std::vector<uint16_t> served = {500, 511, 512, 517, 518, 519, 520, 521,
                                          522, 550, 631, 632, 643, 644, 645, 647};
    RequestDispatcher all;
    GateOfAProgram gate;
    std::vector<uint16_t> ran;
    std::vector<uint32_t> nested;  // what a request sent from inside a change got
    for (const auto* codes : {&changing, &served})
        for (uint16_t code : *codes)
            ASSERT_TRUE(all.Register(code, 0, [&, code](CGlbMem&, CGlbMem&) {
                ran.push_back(code);
                // 642 sends two requests while its own hold is in place: 641 is a change and must
                // be refused, 645 is not and must run.
                if (code == 642) {
                    nested.push_back(Dispatch(all, Request(641, {})).result);
                    nested.push_back(Dispatch(all, Request(645, {})).result);
                }
                return 0u;
            }));
    all.SetChangeGate(&gate);
    for (uint16_t code : changing) {
        const Dispatched d = Dispatch(all, Request(code, {}));
        EXPECT_EQ(d.result, kProgramBusy) << code;
        EXPECT_TRUE(d.reply.empty()) << code;
    }
    EXPECT_TRUE(ran.empty());
    for (uint16_t code : served)
        EXPECT_EQ(Dispatch(all, Request(code, {})).result, 0u) << code;
    EXPECT_EQ(ran.size(), served.size());
    // A malformed request is still refused as such.
    EXPECT_EQ(Dispatch(all, Hex("05 02 00 00 01 00 00 00")).result, kBadRequest);

    gate.busy = false;
    for (uint16_t code : changing)
        EXPECT_EQ(Dispatch(all, Request(code, {})).result, 0u) << code;
    // 16 served runs, 9 changes and the 645 sent from inside 642 make 26; the nested 641 was
    // refused and did not reach its handler.
    EXPECT_EQ(ran.size(), served.size() + changing.size() + 1);
    EXPECT_EQ(nested, (std::vector<uint32_t>{kProgramBusy, 0u}));
    EXPECT_EQ(gate.holds, 0);

    // One text per cause of the busy answer.
    const struct {
        uint32_t code;
        // Single-byte strings in which \xE4 is the a-umlaut. The escape ends there because the
        // letters behind it, u and t, are no hex digits; one from a to f would be taken into it.
        const char* german;
        const char* english;
    } texts[] = {
        {kProgramBusy, "Das Programm wartet auf eine Eingabe im Dialog.",
         "The program is waiting for an input in a dialog."},
        {kSaveRuns, "Das Projekt wird gerade gespeichert.", "The project is being saved."},
        {kDeviceExchangeRuns, "Es l\xE4uft ein Datenaustausch mit einem Ger\xE4t.", "A device exchange is running."},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(zebutil::GetErrText(t.code, zebutil::LangGR), t.german) << std::hex << t.code;
        EXPECT_EQ(zebutil::GetErrText(t.code, zebutil::LangUK), t.english) << std::hex << t.code;
    }
}

// A change that a request makes at the end of its exchanges (515's start of
// the transfer) asks the gate then: refused while the program is busy, else
// run holding it.
TEST_F(DispatcherTest, AChangeAtTheEndOfExchangesAsksTheGateThen)
{
    RequestDispatcher all;
    GateOfAProgram gate;
    all.SetChangeGate(&gate);
    // The gate does not count to -1 here, so finding it unchanged after the refusal proves that
    // the change was not called.
    int holdsInChange = -1;
    const auto change = [&] {
        holdsInChange = gate.holds;
        // A result that is neither 0 nor the busy answer shows that RunChange hands it through.
        return 7u;
    };
    EXPECT_EQ(all.RunChange(change), kProgramBusy);
    EXPECT_EQ(holdsInChange, -1);
    gate.busy = false;
    EXPECT_EQ(all.RunChange(change), 7u);
    EXPECT_EQ(holdsInChange, 1);
    EXPECT_EQ(gate.holds, 0);
}

// A change whose answer waits for a device exchange holds the program only
// while its handler runs: the exchange makes its device busy, not the
// program. Its later answer releases nothing a second time.
TEST_F(DispatcherTest, AChangeWaitingForItsExchangeReleasesTheProgram)
{
    RequestDispatcher all;
    GateOfAProgram gate;
    gate.busy = false;
    // Keeps the callback beyond the handler's return, so that the test decides when the request is
    // answered.
    RequestDone waiting;
    int holdsInHandler = -1;
    ASSERT_TRUE(all.RegisterDeferred(513, 0, [&](CGlbMem&, CGlbMem&, RequestDone done) {
        holdsInHandler = gate.holds;
        waiting = std::move(done);
    }));
    all.SetChangeGate(&gate);
    CGlbMem request, reply;
    Fill(request, Request(513, {}));
    // Optional because 0 is a valid result: empty means that no answer has come yet.
    std::optional<uint32_t> answered;
    all.DispatchRequest(request, reply, [&](uint32_t result) { answered = result; });
    EXPECT_EQ(holdsInHandler, 1);
    EXPECT_EQ(gate.holds, 0);
    EXPECT_FALSE(answered);
    ASSERT_TRUE(waiting);
    waiting(0);
    EXPECT_EQ(answered, std::optional<uint32_t>(0u));
    // A second release would leave -1 here, and Refusal takes that for busy as well, so later
    // changes would be turned down.
    EXPECT_EQ(gate.holds, 0);
}
