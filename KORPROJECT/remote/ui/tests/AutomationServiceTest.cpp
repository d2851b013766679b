/*
 * Drives the automation object over a bus: a request goes out as transfer parts on a caller's
 * connection, the service answers on the GUI thread, and the reply parts are compared with the
 * expected bytes or result codes. The fixture adds a probe request that counts its runs, and two
 * callers with bus names of their own, so a test can tell whose state is whose and whether a
 * request ran. The service lives on the test's own thread, so waiting for an answer must pump
 * events; calls that have to arrive while that thread is busy come from a ThreadCaller.
 */
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/TransferParts.h"
#include "ServiceFixture.h"
#include "WVS/errors/ErrText.h"

#include <QDBusPendingCall>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace remote;
using namespace remotetest;

namespace {

constexpr uint16_t kProbeCode = 550;

QByteArray Hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// A transfer part {id, last, 0, n, data}.
QByteArray Part(uint8_t id, bool last, const QByteArray& data)
{
    // Eight head bytes: id, last flag, two zeros, then the data size with its low byte first. A
    // size of 40000, 0x9C40, gives 40 9C 00 00.
    QByteArray part(8, '\0');
    part[0] = char(id);
    part[1] = char(last ? 1 : 0);
    const uint32_t n = uint32_t(data.size());
    for (int k = 0; k < 4; ++k)
        part[4 + k] = char(n >> (8 * k));
    return part + data;
}

// A packet's head has the shape of a part's, with the size in bytes 4 to 7, so Part builds it. Its
// first two bytes are zero until the code goes in, low byte first: 0x0278 becomes 78 02.
QByteArray Packet(uint16_t code, const QByteArray& data)
{
    QByteArray head = Part(0, false, data).left(8);
    head[0] = char(code);
    head[1] = char(code >> 8);
    return head + data;
}

// Steps of 7 make neighbouring bytes differ and repeat only after 256 bytes, so a byte lost,
// doubled or shifted where two parts meet breaks the comparison.
QByteArray Pattern(int size)
{
    QByteArray b(size, '\0');
    for (int k = 0; k < size; ++k)
        b[k] = char(k * 7 + 3);
    return b;
}

class AutomationServiceTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // The returned 0 is what a caller sees as the call's result.
        dispatcher.Register(kProbeCode, 0, [this](CGlbMem&, CGlbMem&) {
            probeOnGuiThread = QThread::currentThread() == qApp->thread();
            ++probes;
            return 0u;
        });
    }

    // ProcessRequest's (result, reply part).
    std::pair<int, QByteArray> Process(QDBusConnection& caller, const QByteArray& part)
    {
        // A bus error brings its text as a single argument, so the count of two is checked before
        // the arguments are read; the caller then gets -1, which no test expects.
        const QDBusMessage reply = CallService(caller, "ProcessRequest", {part});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        if (reply.arguments().size() != 2)
            return {-1, {}};
        return {reply.arguments()[0].toInt(), reply.arguments()[1].toByteArray()};
    }
    int Put(QDBusConnection& caller, const QByteArray& part)
    {
        const QDBusMessage reply = CallService(caller, "PutRequestPart", {part});
        return reply.arguments().value(0, -1).toInt();
    }
    std::pair<int, QByteArray> Next(QDBusConnection& caller)
    {
        const QDBusMessage reply = CallService(caller, "GetReplyPart", {});
        return {reply.arguments().value(0, -1).toInt(), reply.arguments().value(1).toByteArray()};
    }

    std::atomic<int> probes{0};
    bool probeOnGuiThread = false;
    // The base class is complete by now, so its bus can hand out connections here. Each has a
    // unique name of its own, by which the service tells the callers apart.
    QDBusConnection callerA = bus.Connect("callerA");
    QDBusConnection callerB = bus.Connect("callerB");
};

}  // namespace

TEST_F(AutomationServiceTest, NoOperationOverTheBus)
{
    // Part 7, marked last, carries just the 8-byte packet head of code 0x0278, without data. The
    // answer keeps the part's id and holds 12 bytes, 0x0C.
    const auto [result, reply] = Process(callerA, Hex("07 01 00 00 08 00 00 00 78 02 00 00 00 00 00 00"));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(reply, Hex("07 01 00 00 0C 00 00 00 64 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(service.ClientObjects(), 1);
}

TEST_F(AutomationServiceTest, PartsOfFortyThousandBytesBothWays)
{
    // Request packets of 40000 and 40001 bytes; the echo's reply is 4 bytes longer.
    for (int size : {40000, 40001}) {
        // The packet's own 8-byte head counts towards size. At 40000 the packet fits into one
        // part; at 40001 PutRequestPart takes the first 40000 bytes and the closing part brings
        // the one left over.
        const QByteArray packet = Packet(kEchoCode, Pattern(size - 8));
        if (size > 40000) {
            ASSERT_EQ(Put(callerA, Part(9, false, packet.left(40000))), 0);
        }
        auto [result, first] = Process(callerA, Part(9, true, packet.mid(size > 40000 ? 40000 : 0)));
        ASSERT_EQ(result, 0) << size;
        // The reply has 40004 or 40005 bytes, so its first part is full and not marked last, and 4
        // or 5 bytes remain for the second. The zeros only serve to build a head with the right
        // size.
        EXPECT_EQ(first.left(8), Part(9, false, QByteArray(40000, '\0')).left(8)) << size;
        const auto [more, last] = Next(callerA);
        ASSERT_EQ(more, 0);
        EXPECT_EQ(last.left(8), Part(9, true, QByteArray(size + 4 - 40000, '\0')).left(8)) << size;
        // Both part heads come off before joining, then the reply packet's first 12 bytes; the
        // rest must equal what followed the 8-byte head of the request.
        EXPECT_EQ((first.mid(8) + last.mid(8)).mid(12), packet.mid(8)) << size;
        // The last part used up the reply, so one more fetch is out of order.
        EXPECT_EQ(Next(callerA).first, int(kPartOutOfOrder)) << size;
    }
    // A reply of 40001 bytes: 40000, then 1 byte.
    const auto [result, first] = Process(callerA, Part(7, true, Packet(kEchoCode, Pattern(40001 - 12))));
    ASSERT_EQ(result, 0);
    // 39989 pattern bytes and the 12 in front of them make 40001. The last part is therefore 9
    // bytes long: its head and one byte.
    EXPECT_EQ(first.left(8), Hex("07 00 00 00 40 9C 00 00"));
    EXPECT_EQ(first.size(), 40008);
    const auto [more, last] = Next(callerA);
    EXPECT_EQ(more, 0);
    EXPECT_EQ(last.left(8), Hex("07 01 00 00 01 00 00 00"));
    EXPECT_EQ(last.size(), 9);
}

TEST_F(AutomationServiceTest, BadPartsAnswerWithCodes)
{
    // The size field reads 0xFFFFFFF8. Adding the 8 head bytes in 32 bits would wrap to 0, so the
    // answer must not rest on that sum.
    EXPECT_EQ(Process(callerA, Hex("01 01 00 00 F8 FF FF FF 78 02 00 00 00 00 00 00")).first, int(kPartTooShort));
    EXPECT_EQ(Process(callerA, Hex("01 01 00")).first, int(kPartTooShort));
    // ProcessRequest wants the closing part and PutRequestPart the ones before it; each refuses
    // the other's kind. A fetch with no reply waiting gets the same code.
    EXPECT_EQ(Process(callerA, Part(1, false, Hex("78 02 00 00 00 00 00 00"))).first, int(kPartOutOfOrder));
    EXPECT_EQ(Put(callerA, Part(1, true, Hex("78 02 00 00 00 00 00 00"))), int(kPartOutOfOrder));
    EXPECT_EQ(Next(callerA).first, int(kPartOutOfOrder));
    // A wrong signature is the bus's error, not a result.
    EXPECT_EQ(CallService(callerA, "ProcessRequest", {QString("x")}).type(), QDBusMessage::ErrorMessage);
}

TEST_F(AutomationServiceTest, TwoCallersInterleavedKeepTheirPackets)
{
    // Both callers use part id 1 and take turns at each step, so the id cannot keep them apart.
    // toUpper changes the bytes in the letter range, so the two packets differ in content as well
    // as in length.
    const QByteArray a = Packet(kEchoCode, Pattern(50000));
    const QByteArray b = Packet(kEchoCode, Pattern(45000).toUpper());
    ASSERT_EQ(Put(callerA, Part(1, false, a.left(40000))), 0);
    ASSERT_EQ(Put(callerB, Part(1, false, b.left(40000))), 0);
    const auto [ra, fa] = Process(callerA, Part(1, true, a.mid(40000)));
    const auto [rb, fb] = Process(callerB, Part(1, true, b.mid(40000)));
    ASSERT_EQ(ra, 0);
    ASSERT_EQ(rb, 0);
    const auto [ra2, la] = Next(callerA);
    const auto [rb2, lb] = Next(callerB);
    EXPECT_EQ((fa.mid(8) + la.mid(8)).mid(12), a.mid(8));
    EXPECT_EQ((fb.mid(8) + lb.mid(8)).mid(12), b.mid(8));
    EXPECT_EQ(service.ClientObjects(), 2);

    // A caller that leaves the bus takes its object with it.
    ASSERT_EQ(Put(callerB, Part(2, false, b.left(100))), 0);
    EXPECT_TRUE(service.InTransfer());
    callerB = QDBusConnection("gone");  // the last reference, so the connection closes
    QDBusConnection::disconnectFromBus("callerB");
    // Word of the lost name arrives as an event, so the object goes only while events are pumped.
    // The one that stays is callerA's, whose reply was fetched to its end.
    EXPECT_TRUE(PumpUntil([&] { return service.ClientObjects() == 1; }));
    EXPECT_FALSE(service.InTransfer());
}

TEST_F(AutomationServiceTest, ErrorTextInUtf8)
{
    // The text is registered with a Latin-1 byte, 0xE4, and must reach the caller as the matching
    // Unicode character.
    const uint32_t code = zebutil::MakeResultCode(zebutil::CompKorvenQProject, 0x7F0);
    zebutil::RegisterErrText(zebutil::CompKorvenQProject, 0x7F0, "Ger\xE4t fehlt", zebutil::LangGR);
    // The argument types make up the call's signature, so the language has to travel as a short.
    // Language 0 finds the text registered under LangGR; 5, below, gets the default language's.
    const QDBusMessage reply = CallService(callerA, "GetErrText", {int(code), QVariant::fromValue(short(0))});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(reply.arguments().value(0).toString(), QString::fromUtf8("Ger\u00e4t fehlt"));
    const QDBusMessage byDefault = CallService(callerA, "GetErrText", {int(kBadRequest), QVariant::fromValue(short(5))});
    EXPECT_EQ(byDefault.arguments().value(0).toString().toStdString(),
              zebutil::GetErrText(kBadRequest, zebutil::LangDefault));
    EXPECT_EQ(service.ClientObjects(), 0);  // error texts need no object
}

// A modal dialog's loop answers every call at once: a request that only
// reads runs, one that would change what the dialog holds is refused busy.
TEST_F(AutomationServiceTest, DuringAModalDialogCallsAreAnsweredAtOnce)
{
    const QByteArray probe = Part(1, true, Packet(kProbeCode, {}));
    EXPECT_EQ(Process(callerA, probe).first, 0);
    EXPECT_TRUE(probeOnGuiThread);

    QDialog dialog;
    // Ends the dialog after 30 seconds if the caller is not done by then, so exec cannot hold the
    // test for good.
    QTimer::singleShot(30000, &dialog, &QDialog::reject);
    // Another program's calls, answered while the dialog runs.
    ThreadCaller caller(callerA, {probe, Part(2, true, Packet(kEchoCode, Pattern(4)))});
    // Widgets belong to the GUI thread, so the caller's thread cannot close the dialog; this timer
    // watches for its end instead.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (caller.Done()) dialog.accept();
    });
    poll.start(10);
    // A dialog's loop nested in the program's: busy without being told.
    InEventLoop([&] { dialog.exec(); });
    const auto& answers = caller.Join();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].result, 0);
    EXPECT_LT(answers[0].ms, 2000);
    // One run before the dialog and one during it.
    EXPECT_EQ(probes, 2);
    EXPECT_EQ(answers[1].result, int(kProgramBusy));
    EXPECT_LT(answers[1].ms, 2000);
    // Once the dialog is closed the change runs.
    EXPECT_EQ(Process(callerA, Part(3, true, Packet(kEchoCode, Pattern(4)))).first, 0);
}

TEST_F(AutomationServiceTest, AServiceThatGoesAnswersTheCallsWaitingForIt)
{
    // Declared before the service, so the connection outlasts it and can still carry the answer.
    QDBusConnection otherBus = bus.Connect("other");
    auto other = std::make_unique<TirOLEDataTransferService>(handOver, otherBus, "KorProject.Other");
    ASSERT_EQ(other->Register(TirOLEDataTransferService::NameHolding::Lasting),
              TirOLEDataTransferService::Registered::Owner);
    QDBusMessage call = QDBusMessage::createMethodCall("KorProject.Other", kAutomationPath, kAutomationInterface,
                                                       "ProcessRequest");
    call.setArguments({Part(1, true, Packet(kProbeCode, {}))});
    QDBusPendingCall pending = callerA.asyncCall(call, 30000);
    // The bus's thread posts the call to this one; posted events alone let
    // it be handed over without the hand-over's turn coming.
    QElapsedTimer clock;
    clock.start();
    // The event is signalled once the call waits in the hand-over; the probe count of 0 below
    // shows that it has not run yet.
    while (handOver.PendingEvent().Wait(0) != WAIT_OBJECT_0 && clock.elapsed() < 30000) {
        QCoreApplication::sendPostedEvents();
        QThread::msleep(5);
    }
    ASSERT_EQ(probes, 0);
    ASSERT_EQ(handOver.PendingEvent().Wait(0), WAIT_OBJECT_0);
    // The destructor sees the waiting call through: the probe has run by the time reset returns,
    // and only the answer's way back still needs the pump.
    other.reset();
    EXPECT_EQ(probes, 1);
    ASSERT_TRUE(PumpUntil([&] { return pending.isFinished(); }));
    EXPECT_EQ(pending.reply().arguments().value(0).toInt(), 0);
}

// A part larger than any request is refused at once, even while another
// caller's request holds the hand-over, and the caller's collected parts go.
TEST_F(AutomationServiceTest, APartLargerThanAnyRequestIsRefusedBeforeItsTurn)
{
    ASSERT_EQ(Put(callerA, Part(1, false, Pattern(100))), 0);
    ASSERT_TRUE(service.InTransfer());
    const QByteArray oversized = Part(1, true, QByteArray(ITirOLEDataTransferSrv::kMaxRequestSize + 1, 'x'));
    // Lives outside the handler so that the answer can be read after callerB's request has ended.
    std::unique_ptr<ThreadCaller> big;
    bool answeredMeanwhile = false;
    // The probe holds the hand-over while the oversized part comes.
    dispatcher.Register(kProbeCode, 0, [&](CGlbMem&, CGlbMem&) {
        big = std::make_unique<ThreadCaller>(callerA, std::vector<QByteArray>{oversized});
        // This pump runs inside callerB's request, so an answer that waited for its turn could not
        // come before the handler returns.
        answeredMeanwhile = PumpUntil([&] { return big->Done(); }, 10000);
        return 0u;
    });
    EXPECT_EQ(Process(callerB, Part(2, true, Packet(kProbeCode, {}))).first, 0);
    EXPECT_TRUE(answeredMeanwhile);
    const auto& answers = big->Join();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, int(kErrWrongState));
    // callerA's 100 bytes went with the refusal and callerB's request is over, so nothing is under
    // way.
    EXPECT_FALSE(service.InTransfer());
}
