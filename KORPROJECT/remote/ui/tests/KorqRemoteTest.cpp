/*
 * Runs the korq-remote program as a child process and checks its exit code and printed text
 * against a service that lives in the test process. Client passes the arguments, points the child
 * at a private bus and runs the event loop until the child ends; its requests meanwhile reach the
 * fixture's dispatcher, where a test may first register handlers of its own. The expected exit
 * codes are 0 for success, 1 for a result other than 0, and 2 for wrong arguments or a service
 * that cannot be reached.
 */
#include "KORPROJECT/project/DeviceMgr.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/NvNode.h"
#include "KORPROJECT/remote/DeviceHandlers.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/tests/FakeDocuments.h"
#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/device/KorQDevCollection.h"
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "ServiceFixture.h"
#include "WVS/errors/ErrText.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

using namespace remotetest;

namespace {

// An exit code of -1 stands for a run that did not end normally; no test expects it, so a crash
// cannot pass for a result.
struct ClientRun {
    int exitCode = -1;
    QString out;
};

class KorqRemoteTest : public ServiceFixture {
protected:
    // What the tool prints beside a result: its text in the first language.
    static QString TextOf(uint32_t code)
    {
        return plat::Cp1252ToQString(zebutil::GetErrText(code, zebutil::LangGR));
    }

    // korq-remote as a child on the private bus; the service answers while it runs.
    ClientRun Client(const QStringList& args, const QString& busAddress = {})
    {
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Goes into the child's environment only; the test process keeps its own session bus. An
        // empty busAddress selects the fixture's bus.
        env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress.isEmpty() ? bus.Address() : busAddress);
        client.setProcessEnvironment(env);
        client.start(QString::fromStdString(plat::testing::BesideTestProgram("korq-remote")), args);
        // EXPECT, not ASSERT, since ASSERT returns without a value and this function has to return
        // one.
        EXPECT_TRUE(client.waitForStarted(10000));
        // The service answers from this thread's event loop, so a blocking waitForFinished would
        // leave the child waiting for its reply until the timeout.
        EXPECT_TRUE(PumpUntil([&] { return client.state() == QProcess::NotRunning; }, 120000));
        return {client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1,
                QString::fromUtf8(client.readAllStandardOutput())};
    }
};

}  // namespace

TEST_F(KorqRemoteTest, NoOperationPrintsResultAndReply)
{
    const ClientRun run = Client({"request", "632"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "result 0\n64 00 00 00 00 00 00 00 00 00 00 00\n");
}

TEST_F(KorqRemoteTest, HundredKibibytesThroughTheEcho)
{
    QByteArray data(100 * 1024, '\0');
    for (int k = 0; k < data.size(); ++k)
        data[k] = char(k * 11 + 5);
    QStringList args = {"request", QString::number(kEchoCode)};
    // 102400 bytes make 25 arguments of 4096 bytes, each 8192 characters long as hex.
    for (int at = 0; at < data.size(); at += 4096)  // one argument may not pass 128 KiB
        args << QString::fromLatin1(data.mid(at, 4096).toHex());
    const ClientRun run = Client(args);
    ASSERT_EQ(run.exitCode, 0);
    QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.takeFirst(), "result 0");
    // fromHex skips characters that are not hex digits, so the blanks between bytes and between
    // the joined lines do no harm.
    const QByteArray reply = QByteArray::fromHex(lines.join(' ').toLatin1());
    ASSERT_EQ(reply.size(), data.size() + 12);
    // Little-endian fields: 8B 02 is 651, the echo code 551 plus 100, and 00 90 01 00 is 0x19000,
    // the 102400 data bytes. The data starts after 12 bytes, hence the size check above and
    // mid(12) below.
    EXPECT_EQ(reply.left(8), QByteArray::fromHex("8B02000000900100"));
    EXPECT_TRUE(reply.mid(12) == data);
}

TEST_F(KorqRemoteTest, ResultsErrorTextsAndUsage)
{
    const ClientRun refused = Client({"request", "501"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "result 0x70002: " + TextOf(remote::kBadRequest) + "\n");

    // A change while a dialog is open: busy at once, with the text saying why.
    std::optional<remote::IdleHold> dialog(handOver.Idle());
    const ClientRun busy = Client({"request", QString::number(kEchoCode), "01"});
    // Ends the hold as soon as the child is done, so that it does not reach into the runs below.
    dialog.reset();
    EXPECT_EQ(busy.exitCode, 1);
    EXPECT_EQ(busy.out, "result 0x70008: Das Programm wartet auf eine Eingabe im Dialog.\n");

    const ClientRun text = Client({"errtext", "0x70002", "5"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out.toStdString(), zebutil::GetErrText(remote::kBadRequest, zebutil::LangDefault) + "\n");

    // The bus address leads nowhere, so exit code 0 shows that the help needs no bus.
    const ClientRun help = Client({"--help"}, "unix:path=/nonexistent/bus");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("usage: korq-remote ")) << help.out.toStdString();

    // Wrong arguments: none at all, a missing code or project, a lone hex digit that makes no
    // whole byte, 40000, which is above the signed 16-bit limit of 32767, and an unknown command.
    for (const QStringList& args : {QStringList{}, QStringList{"request"}, QStringList{"request", "632", "0"},
                                    QStringList{"open"}, QStringList{"start", "40000"}, QStringList{"bogus"}})
        EXPECT_EQ(Client(args).exitCode, 2) << args.join(' ').toStdString();
}

TEST_F(KorqRemoteTest, NoServiceOnTheBusIsABusError)
{
    // A running bus without the service and an address without a bus are different failures, but
    // both must end with 2, not with the 1 of a refused request.
    PrivateBus empty;
    ASSERT_TRUE(empty.Started());
    EXPECT_EQ(Client({"request", "632"}, empty.Address()).exitCode, 2);
    EXPECT_EQ(Client({"request", "632"}, "unix:path=/nonexistent/bus").exitCode, 2);
}

namespace {

void AddU32(CGlbMem& b, uint32_t v) { b.AddTail(&v, 4); }  // little-endian host
// Appends a text as a field of fixed width, filled up with zero bytes: "230 V" in 16 bytes is 5
// characters and 11 zeros. A text as long as the field or longer is cut at the width and has no
// terminating zero.
void AddText(CGlbMem& b, const char* text, uint32_t width)
{
    std::string field(width, '\0');
    field.replace(0, strlen(text), text);
    b.AddTail(field.data(), width);
}

}  // namespace

TEST_F(KorqRemoteTest, DecodedForms)
{
    // Test handlers with fixed replies; each checks the request data it got.
    dispatcher.Register(643, 0, [](CGlbMem&, CGlbMem& reply) {
        AddU32(reply, 1);
        AddText(reply, "/p/a.prj", 512);
        AddU32(reply, 4);
        AddText(reply, "/p/d.prj", 512);
        return 0u;
    });
    // One device record of 54 bytes: id, 32 bytes of name, 16 of voltage and a 16-bit frequency,
    // where 0x32 gives the "50 Hz" of the output. The name's byte E4 must come out as UTF-8.
    dispatcher.Register(511, 0, [](CGlbMem&, CGlbMem& reply) {
        AddU32(reply, 3);
        AddText(reply, "Ger\xE4t 1", 32);  // Windows-1252
        AddText(reply, "230 V", 16);
        reply.AddTail("\x32\x00", 2);
        return 0u;
    });
    // The status 3 is in the reply for every project, but the tool may show it only when the
    // result is 0: "open 7" prints the status, "open 8" the error text of result 3.
    dispatcher.Register(641, 4, [](CGlbMem& request, CGlbMem& reply) {
        reply.AddTail("\x03\x00", 2);
        return *reinterpret_cast<const uint32_t*>(request.GetPtr()) == 7 ? 0u : 3u;
    });
    // Takes just a two-byte request whose low byte is 2, so "start 2" succeeds, while "start"
    // without a number gets result 3.
    dispatcher.Register(515, 0, [](CGlbMem& request, CGlbMem&) {
        return request.GetSize() == 2 && request.GetPtr()[0] == 2 ? 0u : 3u;
    });
    // Two records of four numbers: id, begin, end and one that is not printed. The first pair of
    // times lies 3600 seconds apart; in the second record 0xFFFFFFFF and 0 both print as "-".
    dispatcher.Register(517, 4, [](CGlbMem&, CGlbMem& reply) {
        for (uint32_t v : {0x00010002u, 1796810400u, 1796814000u, 0u, 0x03E80001u, 0xFFFFFFFFu, 0u, 0u})
            AddU32(reply, v);
        return 0u;
    });
    // The request must hold the four arguments as 32-bit numbers in the order typed, with 0x10002
    // read as hex. The reply has 76 bytes up to and including the count 2, then 10 bytes for each
    // value: float, seconds, milliseconds.
    dispatcher.Register(518, 16, [](CGlbMem& request, CGlbMem& reply) {
        const uint32_t* asked = reinterpret_cast<const uint32_t*>(request.GetPtr());
        if (asked[0] != 3 || asked[1] != 0x10002 || asked[2] != 100 || asked[3] != 200)
            return 3u;
        AddU32(reply, 3);
        AddU32(reply, 0x10002);
        reply.AddTail(64, nullptr);
        AddU32(reply, 2);
        const float values[] = {230.5f, -1.25f};
        const uint32_t seconds[] = {1796810400u, 1796810401u};
        for (int k = 0; k < 2; ++k) {
            reply.AddTail(&values[k], 4);
            AddU32(reply, seconds[k]);
            // F4 01 is 500 ms, which makes the second time end in 01.500. The length is given
            // because the bytes contain zeros.
            reply.AddTail(k ? "\xF4\x01" : "\x00\x00", 2);
        }
        return 0u;
    });
    struct Case {
        QStringList args;
        int exitCode;
        QString out;
    };
    const Case cases[] = {
        {{"projects"}, 0, "1\t/p/a.prj\n4\t/p/d.prj\n"},
        {{"devices"}, 0, QString::fromUtf8("3\tGer\u00e4t 1\t230 V\t50 Hz\n")},
        {{"open", "7"}, 0, "status 3: already open\n"},
        {{"open", "8"}, 1, "result 0x3: " + TextOf(3) + "\n"},
        {{"start", "2"}, 0, "result 0\n"},
        {{"start"}, 1, "result 0x3: " + TextOf(3) + "\n"},
        {{"stop"}, 1, "result 0x70002: " + TextOf(remote::kBadRequest) + "\n"},  // no handler yet
        {{"dir", "3"}, 0, "0x00010002\t2026-12-09 10:00:00\t2026-12-09 11:00:00\n0x03E80001\t-\t-\n"},
        {{"values", "3", "0x10002", "100", "200"}, 0,
         "2026-12-09 10:00:00.000 UTC\t230.5\n2026-12-09 10:00:01.500 UTC\t-1.25\n"},
    };
    // Each case starts a new process; the arguments are printed with a failure to tell which case
    // it was.
    for (const auto& c : cases) {
        const ClientRun run = Client(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_EQ(run.out, c.out) << c.args.join(' ').toStdString();
    }
}

// The devices of the open project Master{Knoten1{Gerät 1}} through the
// program's own handler: the component id, the name in UTF-8, the nominal
// values of the device manager's device.
TEST_F(KorqRemoteTest, DevicesOfTheOpenProject)
{
    plat::testing::TempDir registry;
    // Set before the device manager and the device are made, so that they work with the empty
    // temporary registry.
    plat::testing::ScopedEnv registryDir{"ZEB_REGISTRY_DIR", registry.Path()};
    int index = -1;
    // The device manager is a singleton that outlives this test's objects. The inner block
    // therefore ends the handlers, the documents and the project tree before Destroy and CleanUp
    // take down what the devices use.
    ASSERT_TRUE(DeviceMgr::Instance()->AddDeviceMgr(new KorQDevCollection, index));
    {
        NvMaster master;
        auto* node = new NvNode;
        master.AddChild(node);
        node->SetName("Knoten1");
        auto* device = new NvDevice;
        ASSERT_NE(device->CreateDevice(0), 0u);
        node->AddChild(device);
        device->SetName("Ger\xE4t 1");
        FakeDocuments documents;
        documents.master = &master;
        remote::DeviceHandlers handlers(documents);
        handlers.Register(dispatcher);

        const ClientRun run = Client({"devices"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, QString::fromUtf8("2\tGer\u00e4t 1\t230 V\t50 Hz\n"));
    }
    DeviceMgr::Destroy();
    CKorQDevConnectionmanager::CleanUp(true);
}
