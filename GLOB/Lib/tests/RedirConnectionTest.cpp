/*
 * Tests the redirector kind of connection configuration over the loopback, from the bytes of a
 * device list up to the dialog that shows it. The first test parses handmade replies and needs no
 * network. The others use the fixture, whose server listens on a port picked once for the suite,
 * and start a remote peer where a reply is wanted. The dialog asks that peer for its devices, and
 * the chosen entry goes through the dialog's values into the configuration.
 */
#include "RedirCfgFixture.h"

#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnTable.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirPort.h"
#include "COMM/redirector/RedirShared.h"
#include "Lib/conncfg/DataTransferInfo.h"
#include "Lib/conncfg/ReDirConnectionCfg.h"
#include "Lib/conncfg/RemoteDeviceList.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "SIM/commsrv/TestCommServer.h"
#include "SIM/remotemain/RemoteMainPeer.h"

#include <memory>
#include <string>

using namespace korqdev;

namespace {

std::vector<uint8_t> ByteVector(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(RemoteDeviceList, RequestAndRepliesAsTheyTravel)
{
    // The request is a bare head of eight bytes: the code 0x01FF, low byte first, and a length of
    // 0.
    EXPECT_EQ(DeviceListRequest(), (std::vector<uint8_t>{0xFF, 0x01, 0, 0, 0, 0, 0, 0}));

    // A reply is the code 0x0262 (610), a length, four zero bytes and the entries. The length
    // counts the entries alone: 0x36 is one entry of 54 bytes, 0x6C is two.
    const std::string head = std::string("\x62\x02\x00\x00", 4);
    // The id takes four bytes and the name is padded with zeros: 4 + 9 + 41 = 54.
    const std::string entry = std::string("\x05\x00\x00\x00", 4) + "Station A" + std::string(54 - 4 - 9, '\0');
    const std::string name32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    std::string longName("\x07\x00\x00\x00", 4);
    // A name of 32 characters has no zero behind it, and "230 V" follows at once: 4 + 32 + 5 + 13
    // = 54. The parser has to stop at 32 characters or it would run on into that text.
    longName.append(name32).append("230 V").append(13, '\0');
    struct Case {
        std::string reply;
        std::vector<RemoteDevice> devices;
    };
    const Case cases[] = {
        {head + std::string("\x36\x00\x00\x00", 4) + std::string(4, '\0') + entry, {{5, "Station A"}}},
        {head + std::string("\x37\x00\x00\x00", 4) + std::string(4, '\0') + entry, {}},   // length field off
        {head + std::string("\x35\x00\x00\x00", 4) + std::string(4, '\0') + entry.substr(0, 53), {}},  // 53 bytes
        {std::string("\x63\x02\x00\x00\x36\x00\x00\x00", 8) + std::string(4, '\0') + entry, {}},     // code 611
        {head + std::string("\x6C\x00\x00\x00", 4) + std::string(4, '\0') + entry + longName,
         {{5, "Station A"}, {7, name32}}},
        {head + std::string(8, '\0'), {}},
        {head + std::string(7, '\0'), {}},  // shorter than its head
        {"", {}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = ByteVector(c.reply);
        const std::vector<RemoteDevice> devices = ParseDeviceList(bytes.data(), bytes.size());
        ASSERT_EQ(devices.size(), c.devices.size()) << c.reply.size();
        for (size_t i = 0; i < devices.size(); ++i) {
            EXPECT_EQ(devices[i].id, c.devices[i].id);
            EXPECT_EQ(devices[i].name, c.devices[i].name);
        }
    }
}

TEST_F(RedirCfg, RedirectorConnectionOpensTheServiceWithTheAddress)
{
    CRedirConnection* conn = cfg->GetRedirConnection();
    ASSERT_NE(conn, nullptr);
    // A second call hands back the same connection and does not make another.
    EXPECT_EQ(cfg->GetRedirConnection(), conn);
    EXPECT_EQ(cfg->GetConnection(), nullptr);
    CPort* port = cfg->GetPort();
    EXPECT_FALSE(port->IsOpen());
    EXPECT_EQ(cfg->Open(), comm::kOk);
    EXPECT_TRUE(port->IsOpen());
    EXPECT_EQ(cfg->Close(), comm::kOk);
    EXPECT_FALSE(port->IsOpen());

    // The automatic transfer is not this kind's.
    DataTransferInfo info;
    // Code that treats the kinds alike gets kOk here and not an error, even with a null first
    // argument.
    EXPECT_EQ(cfg->StartAutoTransfer(nullptr, info), comm::kOk);
    EXPECT_EQ(cfg->StopAutoTransfer(), comm::kOk);
    EXPECT_EQ(cfg->GetTimerClient(), nullptr);

    // The entry is found by the service and its port. It is still there after Close and goes with
    // ReleaseConnection.
    const std::string definition = "Service=" + std::to_string(cfgtest::RedirLoopback::Port());
    EXPECT_NE(manager->GetSlaves(definition), nullptr);
    cfg->ReleaseConnection();
    EXPECT_EQ(manager->GetSlaves(definition), nullptr);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(StatusLines().empty());
}

TEST_F(RedirCfg, DeviceListComesFromTheRemoteProgram)
{
    const std::string name32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    struct Case {
        sim::RemoteMainOptions options;
        std::vector<std::pair<std::string, DWORD>> entries;
    };
    const Case cases[] = {
        {sim::DeviceListing({{5, "Station A"}, {9, "Station B"}}), {{"Station A", 5}, {"Station B", 9}}},
        {sim::DeviceListing({{5, name32}}), {{name32, 5}}},
        {sim::DeviceListing({{5, "Station A"}}, sim::DeviceListFault::OtherReplyCode), {}},
        {sim::DeviceListing({{5, "Station A"}}, sim::DeviceListFault::WrongLengthField), {}},
        {sim::DeviceListing({}), {}},
    };
    // One dialog serves all the cases, so a load must also clear what the load before it left in
    // the list.
    auto* dlg = static_cast<CReDirConnectionDlg*>(cfg->CreateDlg(nullptr));
    dlg->m_IPEdit = "127.0.0.1";
    for (const Case& c : cases) {
        // A new peer for each case makes the request count below cover this load alone.
        StartPeer(c.options);
        dlg->LoadDeviceList();
        ASSERT_EQ(dlg->m_Devices.Count(), int(c.entries.size()));
        for (int i = 0; i < dlg->m_Devices.Count(); ++i) {
            EXPECT_EQ(dlg->m_Devices.TextAt(i), c.entries[size_t(i)].first);
            EXPECT_EQ(dlg->m_Devices.DataAt(i), c.entries[size_t(i)].second);
        }
        EXPECT_EQ(peer->Requests(), 1);
    }
    EXPECT_TRUE(boxes.Boxes().empty());

    // The chosen device becomes the configuration's.
    StartPeer(sim::DeviceListing({{5, "Station A"}, {9, "Station B"}}));
    dlg->LoadDeviceList();
    // Index 1 with id 9 shows that the id comes from the entry's data and not from its position.
    // UpdateData(true) must run before TakeDlgValues, as it brings the selection into the dialog's
    // values.
    dlg->m_Devices.SetCurSel(1);
    dlg->UpdateData(true);
    cfg->TakeDlgValues();
    EXPECT_EQ(cfg->Settings().DeviceID, 9);
    EXPECT_EQ(cfg->Settings().DeviceName, "Station B");
    EXPECT_EQ(cfg->GetDisplayText(), "LAN 127.0.0.1 / 9");
}

TEST_F(RedirCfg, DeviceListLoadWithoutServerSaysWhy)
{
    WORD closed = 0;
    {
        // The listener takes a free port and gives it up at the end of the block, which leaves a
        // number where nothing is expected to listen.
        plat::testing::LoopbackListener probe;
        closed = probe.Port();
    }
    // The fixture's server keeps running on its own port, so it is the changed name that makes the
    // load fail. The next fixture sets the name again.
    CReDirConnectionCfg::SetServiceName(std::to_string(closed));
    auto* dlg = static_cast<CReDirConnectionDlg*>(cfg->CreateDlg(nullptr));
    dlg->m_IPEdit = "127.0.0.1";
    dlg->LoadDeviceList();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(dlg->m_Devices.Count(), 1);  // the stored device stays
}
