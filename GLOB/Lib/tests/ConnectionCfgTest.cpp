/*
 * Checks the kinds of connection configuration: the keys they export, the texts they show, their
 * defaults, how files reload and the exchange with the dialogs. Configurations come from the
 * manager, by type or by file name, and go back to it through Delete, which also checks the
 * result. In the dialog tests CreateDlg fills the controls from the settings, and TakeDlgValues
 * brings the dialog's values back into the configuration. A table covers what the kinds have in
 * common; the other tests take up single rules.
 */
#include "ConnCfgFixture.h"

#include "Lib/conncfg/DataTransferInfo.h"
#include "Lib/conncfg/ModemConnectionCfg.h"
#include "Lib/conncfg/PBConnectionCfg.h"
#include "Lib/conncfg/ReDirConnectionCfg.h"
#include "Lib/conncfg/SerialConnectionCfg.h"
#include "Lib/connection/DeviceResults.h"
#include "PLATFORM/files/WholeFile.h"

#include <functional>

using cfgtest::ConnCfgTest;

namespace {

// The type code picks the class to cast to, since each kind keeps its definition in its own way.
// Both serial kinds share one branch, a modem is known by its line name, and kinds without a
// definition give an empty text.
std::string DefinitionOf(CConnectionCfg& cfg)
{
    switch (cfg.GetConnectionType()) {
    case ConnTypeSerial:
    case ConnTypeFixedSerial:
        return static_cast<CSerialConnectionCfg&>(cfg).GetPortDefinition();
    case ConnTypeModem:
        return static_cast<CModemConnectionCfg&>(cfg).m_LineName;
    case ConnTypeProfibusDP:
        return static_cast<CPBConnectionCfg&>(cfg).GetPortDefinition();
    case ConnTypeRedirector: {
        std::string definition;
        int portType = 0;
        static_cast<CReDirConnectionCfg&>(cfg).GetPortDefinition(definition, portType);
        return definition;
    }
    default:
        return {};
    }
}

// One row for one kind. Expected lines are compared as a whole list, so an extra key, a missing
// one or another order counts as a difference.
struct TypeCase {
    KorQConnectionTypeTp type;
    std::function<void(CConnectionCfg&)> configure;
    std::vector<std::string> exported;  // in order
    std::string definition;
    std::string display;
    std::string typeName;
    std::vector<std::string> defaults;  // exported after an import of an empty file
};

void SerialCom2At19200(CConnectionCfg& cfg)
{
    auto& serial = static_cast<CSerialConnectionCfg&>(cfg);
    serial.Settings() = {2, 19200, 0};
    serial.SetAddress(3);
}

// Both serial kinds store Connection=2, so the file does not tell them apart.
const std::vector<std::string> kSerialLines = {"Connection=2", "Address=3", "PortNr=2", "BaudRate=19200",
                                               "OutputCopiedToInput=0"};
const std::vector<std::string> kSerialDefaults = {"Connection=2", "Address=3", "PortNr=1", "BaudRate=9600",
                                                  "OutputCopiedToInput=0"};

// The fixed serial kind exports the 19200 it was given but names 9600 in its port definition. The
// redirector shows device ID 5 where the other kinds show the address, and it writes the serial
// and modem keys even when it is set to LAN.
const TypeCase kTypes[] = {
    {ConnTypeSerial, SerialCom2At19200, kSerialLines,
     "PortID = \"COM2:\", Baudrate = 19200, OutputCopiedToInput = 0", "COM 2 / 3", "Direktverbindung",
     kSerialDefaults},
    {ConnTypeFixedSerial, SerialCom2At19200, kSerialLines,
     "PortID = \"COM2:\", Baudrate = 9600, OutputCopiedToInput = 0", "COM 2 / 3",
     "Direktverbindung f\xFCr Gesamtparametrierung", kSerialDefaults},
    {ConnTypeRedirector,
     [](CConnectionCfg& cfg) {
         RedirSettings& redir = static_cast<CReDirConnectionCfg&>(cfg).Settings();
         redir.RedirTyp = 0;
         redir.IPAddress = "192.168.1.20";
         redir.DeviceID = 5;
         redir.DeviceName = "Station A";
         cfg.SetAddress(3);
     },
     {"Connection=4", "DeviceID=5", "DeviceName=Station A", "RedirTyp=0", "IPAddress=192.168.1.20", "PortNr=1",
      "BaudRate=9600", "Line=", "PhoneNr=", "Address=3"},
     "Service=ZebRedir", "LAN 192.168.1.20 / 5", "Vermittelte Verbindung",
     {"Connection=4", "DeviceID=-1", "DeviceName=", "RedirTyp=0", "IPAddress=", "PortNr=1", "BaudRate=9600",
      "Line=", "PhoneNr=", "Address=3"}},
    {ConnTypeProfibusDP,
     [](CConnectionCfg& cfg) {
         static_cast<CPBConnectionCfg&>(cfg).m_BoardNr = 2;
         cfg.SetAddress(7);
     },
     {"Connection=1", "BoardNr=2", "Address=7"}, "Board2", "7", "Profibus DP",
     {"Connection=1", "BoardNr=1", "Address=3"}},
    {ConnTypeModem,
     [](CConnectionCfg& cfg) {
         auto& modem = static_cast<CModemConnectionCfg&>(cfg);
         modem.m_LineName = "Modem A";
         modem.m_PhoneNr = "0815";
         cfg.SetAddress(4);
     },
     {"Connection=3", "Line=Modem A", "PhoneNr=0815", "Address=4"}, "Modem A", "Modem A / 0815 / 4",
     "Modemverbindung", {"Connection=3", "Line=", "PhoneNr=", "Address=3"}},
    {ConnTypeNone, [](CConnectionCfg& cfg) { cfg.SetAddress(7); }, {"Connection=0", "Address=7"}, "",
     "keine Verbindung / 7", "keine Verbindung", {"Connection=0", "Address=3"}},
};

}  // namespace

TEST_F(ConnCfgTest, EachTypeExportsShowsAndDefaultsItsKeys)
{
    for (const TypeCase& c : kTypes) {
        SCOPED_TRACE(c.type);
        CConnectionCfg* cfg = manager->GetConnectionCfg(c.type);
        EXPECT_EQ(cfg->GetConnectionType(), c.type);
        c.configure(*cfg);
        const std::string file = File("type" + std::to_string(c.type) + ".kqd");
        EXPECT_NE(cfg->Export(file), 0);
        EXPECT_EQ(SectionOf(file), c.exported);
        EXPECT_EQ(DefinitionOf(*cfg), c.definition);
        EXPECT_EQ(cfg->GetDisplayText(), c.display);
        EXPECT_EQ(cfg->GetTypeName(), c.typeName);
        Delete(cfg);

        // Every key missing: the defaults.
        CConnectionCfg* empty = manager->GetConnectionCfg(c.type);
        empty->Import(File("missing.kqd"));
        const std::string defaults = File("defaults" + std::to_string(c.type) + ".kqd");
        EXPECT_NE(empty->Export(defaults), 0);
        EXPECT_EQ(SectionOf(defaults), c.defaults);
        Delete(empty);
    }
}

TEST_F(ConnCfgTest, SerialExportWritesCrLfLinesIntoAnEmptyFile)
{
    CConnectionCfg* cfg = manager->GetConnectionCfg(ConnTypeSerial);
    SerialCom2At19200(*cfg);
    const std::string file = File("serial.kqd");
    ASSERT_NE(cfg->Export(file), 0);
    std::string text;
    ASSERT_EQ(plat::ReadWholeFile(file, text), plat::FileRead::Ok);
    // Compared as raw text, because SectionOf drops the CR and blank lines and would hide a wrong
    // line end.
    EXPECT_EQ(text,
              "[KorPCConnection]\r\nConnection=2\r\nAddress=3\r\nPortNr=2\r\nBaudRate=19200\r\n"
              "OutputCopiedToInput=0\r\n");
    Delete(cfg);
}

TEST_F(ConnCfgTest, FilesReloadAsTheirStoredKind)
{
    // A fixed serial configuration reloads as serial with its own baud rate.
    CConnectionCfg* fixed = manager->GetConnectionCfg(ConnTypeFixedSerial);
    SerialCom2At19200(*fixed);
    // Address 9, port 2 and rate 19200 all differ from the defaults 3, 1 and 9600, so after
    // reloading they must have come from the file.
    fixed->SetAddress(9);
    ASSERT_NE(fixed->Export(File("fixed.kqd")), 0);
    Delete(fixed);
    // Given a file name, the manager picks the kind from the Connection key, and 2 means serial
    // whichever serial kind wrote it.
    CConnectionCfg* reloaded = manager->GetConnectionCfg(File("fixed.kqd"));
    ASSERT_EQ(reloaded->GetConnectionType(), ConnTypeSerial);
    const SerialLineSettings& line = static_cast<CSerialConnectionCfg*>(reloaded)->Settings();
    EXPECT_EQ(line.PortNr, 2);
    EXPECT_EQ(line.Baudrate, 19200);
    EXPECT_EQ(reloaded->GetAddress(), 9);
    Delete(reloaded);

    // A serial redirector, which the dialog does not offer, still comes from a file.
    WriteFile("redir.kqd", "[KorPCConnection]\r\nConnection=4\r\nRedirTyp=1\r\n"
                                                        "PortNr=3\r\nBaudRate=38400\r\nDeviceID=12\r\n");
    CConnectionCfg* redir = manager->GetConnectionCfg(File("redir.kqd"));
    ASSERT_EQ(redir->GetConnectionType(), ConnTypeRedirector);
    EXPECT_EQ(redir->GetDisplayText(), "COM 3 / 12");
    EXPECT_EQ(DefinitionOf(*redir), "PortID = \"COM3:\", Baudrate = 38400, DeviceType = Redirector");
    Delete(redir);

    // No connection keeps its address; an unknown kind is no connection with the default.
    WriteFile("none.kqd", "[KorPCConnection]\r\nConnection=0\r\nAddress=17\r\n");
    WriteFile("odd.kqd", "[KorPCConnection]\r\nConnection=9\r\nAddress=17\r\n");
    // In odd.kqd the stored 17 is dropped together with the unknown kind 9; a file that does not
    // exist gives the same result.
    const std::pair<const char*, int> noneCases[] = {{"none.kqd", 17}, {"odd.kqd", 3}, {"missing.kqd", 3}};
    for (const auto& [name, address] : noneCases) {
        CConnectionCfg* none = manager->GetConnectionCfg(File(name));
        EXPECT_EQ(none->GetConnectionType(), ConnTypeNone) << name;
        EXPECT_EQ(none->GetAddress(), address) << name;
        Delete(none);
    }
}

TEST_F(ConnCfgTest, SerialDialogFallsBackToListedValues)
{
    // Holds the line as stored, the list positions the dialog shows for it, counted from 0, and
    // the line left after the values are taken without any change by the user.
    struct Case {
        SerialLineSettings line;
        int portIndex;
        int baudIndex;
        SerialLineSettings taken;
    };
    // Position 6 is 19200 and 9 is 115200. Merely opening the dialog and taking its values thus
    // turns an unlisted 14400 into 19200 and port 7 into 1.
    const Case cases[] = {
        {{2, 19200, 1}, 1, 6, {2, 19200, 1}},
        {{3, 14400, 0}, 2, 6, {3, 19200, 0}},   // a rate not listed shows 19200
        {{7, 115200, 0}, 0, 9, {1, 115200, 0}},  // a port above 4 shows COM 1
    };
    for (const Case& c : cases) {
        auto* cfg = static_cast<CSerialConnectionCfg*>(manager->GetConnectionCfg(ConnTypeSerial));
        cfg->Settings() = c.line;
        // The text before COM, from PortID to the opening quote, is ten characters long, so COM
        // starts at 10. The definition uses the stored port, even 7, which the dialog does not
        // list.
        EXPECT_EQ(cfg->GetPortDefinition().find("COM" + std::to_string(c.line.PortNr)), 10u);
        auto* dlg = static_cast<CSerialConnectionDlg*>(cfg->CreateDlg(nullptr));
        // The configuration keeps its dialog: a second call returns the same one.
        EXPECT_EQ(cfg->CreateDlg(nullptr), dlg);
        EXPECT_EQ(dlg->TemplateId(), 14002);
        ASSERT_EQ(dlg->m_Port.Count(), 4);
        ASSERT_EQ(dlg->m_Baud.Count(), 10);
        EXPECT_EQ(dlg->m_Port.TextAt(3), "COM 4");
        EXPECT_EQ(dlg->m_Port.GetCurSel(), c.portIndex);
        EXPECT_EQ(dlg->m_Baud.GetCurSel(), c.baudIndex);
        dlg->UpdateData(true);
        cfg->TakeDlgValues();
        EXPECT_EQ(cfg->Settings().PortNr, c.taken.PortNr);
        EXPECT_EQ(cfg->Settings().Baudrate, c.taken.Baudrate);
        EXPECT_EQ(cfg->Settings().OutputCopiedToInput, c.taken.OutputCopiedToInput);
        Delete(cfg);
    }

    // The fixed serial page has no baud rate: taking its values keeps the stored one.
    auto* fixed = static_cast<CFixedSerialConnectionCfg*>(manager->GetConnectionCfg(ConnTypeFixedSerial));
    fixed->Settings() = {7, 19200, 1};
    auto* page = static_cast<CFixedSerialConnectionDlg*>(fixed->CreateDlg(nullptr));
    EXPECT_EQ(page->TemplateId(), 14006);
    EXPECT_EQ(page->m_Port.GetCurSel(), 0);
    // Position 2 is COM 3. The settings keep 19200 afterwards, while the definition below still
    // names 9600.
    page->m_Port.SetCurSel(2);
    page->UpdateData(true);
    fixed->TakeDlgValues();
    EXPECT_EQ(fixed->Settings().PortNr, 3);
    EXPECT_EQ(fixed->Settings().Baudrate, 19200);
    EXPECT_EQ(fixed->GetPortDefinition(), "PortID = \"COM3:\", Baudrate = 9600, OutputCopiedToInput = 1");
    Delete(fixed);
}

TEST_F(ConnCfgTest, ModemAndProfibusDialogsExchangeTheirValues)
{
    // A line not listed selects the first one.
    auto* modem = static_cast<CModemConnectionCfg*>(manager->GetConnectionCfg(ConnTypeModem));
    // Modem 1 is the only line listed, so taking the values overwrites Gone although nobody chose
    // a line.
    modem->m_LineName = "Gone";
    modem->m_PhoneNr = "123";
    auto* page = static_cast<CModemConnectionDlg*>(modem->CreateDlg(nullptr));
    EXPECT_EQ(page->m_PhoneEdit, "123");
    page->m_PhoneEdit = "456";
    page->UpdateData(true);
    modem->TakeDlgValues();
    EXPECT_EQ(modem->m_PhoneNr, "456");
    EXPECT_EQ(modem->m_LineName, cfgtest::kModemLine);
    EXPECT_EQ(page->m_Line.Count(), 1);
    Delete(modem);

    auto* pb = static_cast<CPBConnectionCfg*>(manager->GetConnectionCfg(ConnTypeProfibusDP));
    pb->m_BoardNr = 3;
    auto* board = static_cast<CPBConnectionDlg*>(pb->CreateDlg(nullptr));
    EXPECT_EQ(board->m_BoardEdit, "3");
    EXPECT_EQ(board->m_SpinPos, 3);
    // Only the edit text changes, not the spin position, and the board number follows the text.
    board->m_BoardEdit = "4";
    board->UpdateData(true);
    pb->TakeDlgValues();
    EXPECT_EQ(pb->GetPortDefinition(), "Board4");
    Delete(pb);
}

TEST_F(ConnCfgTest, RedirectorDialogEnablesTheControlsOfItsKind)
{
    using D = CReDirConnectionDlg;
    const int lan[] = {D::kIdIPAddress, D::kIdIPLabel};
    const int serial[] = {D::kIdPort, D::kIdPortLabel, D::kIdBaud, D::kIdBaudLabel};
    const int modem[] = {D::kIdLine, D::kIdLineLabel, D::kIdConfigure, D::kIdPhone, D::kIdPhoneLabel};
    // Ties a kind, 0 for LAN, 1 for serial and 2 for modem, to the controls that belong to it.
    struct Group {
        int kind;
        const int* ids;
        size_t count;
    };
    const Group groups[] = {{0, lan, std::size(lan)}, {1, serial, std::size(serial)}, {2, modem, std::size(modem)}};

    auto* cfg = static_cast<CReDirConnectionCfg*>(manager->GetConnectionCfg(ConnTypeRedirector));
    cfg->Settings().DeviceName = "Station A";
    cfg->Settings().DeviceID = 5;
    auto* dlg = static_cast<D*>(cfg->CreateDlg(nullptr));
    // The dialog does not let the user pick serial, so the loop below reaches kind 1 by calling
    // OnKind directly.
    EXPECT_FALSE(dlg->IsEnabled(D::kIdSerial));
    ASSERT_EQ(dlg->m_Devices.Count(), 1);
    EXPECT_EQ(dlg->m_Devices.SelectedText(), "Station A");
    // Every group is checked for every kind, so controls must go off as well as on: kind 2 enables
    // the modem controls, and kind 1 after it has to disable them again.
    for (int kind : {0, 2, 1}) {
        dlg->OnKind(kind);
        for (const Group& g : groups)
            for (size_t i = 0; i < g.count; ++i)
                EXPECT_EQ(dlg->IsEnabled(g.ids[i]), g.kind == kind) << "kind " << kind << " control " << g.ids[i];
    }
    dlg->m_IPEdit = "10.0.0.1";
    // The loop ended with kind 1, so the kind must go back to 0 for the display text to show the
    // LAN address.
    dlg->OnKind(0);
    cfg->TakeDlgValues();
    EXPECT_EQ(cfg->GetDisplayText(), "LAN 10.0.0.1 / 5");
    Delete(cfg);
}

TEST_F(ConnCfgTest, NoConnectionHasAnUnboundConnectionAndNoTransfer)
{
    // This kind still hands out a connection object, the same one on each call, but it has no
    // port. Open and Close report kNotSupported, whereas the transfer calls return 0, leave no
    // timer client behind and write no status line.
    CConnectionCfg* none = manager->GetConnectionCfg(ConnTypeNone);
    CKorQDevConnection* conn = none->GetConnection();
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(none->GetConnection(), conn);
    EXPECT_EQ(none->GetPort(), nullptr);
    EXPECT_EQ(none->Open(), korqdev::kNotSupported);
    EXPECT_EQ(none->Close(), korqdev::kNotSupported);
    cfgtest::FakeDevice device;
    DataTransferInfo info;
    EXPECT_EQ(none->StartAutoTransfer(&device, info), 0u);
    EXPECT_EQ(none->StartTransferThread(), 0u);
    EXPECT_EQ(none->GetTimerClient(), nullptr);
    EXPECT_EQ(none->StopAutoTransfer(), 0u);
    EXPECT_EQ(none->CreateDlg(nullptr)->TemplateId(), 10142);
    EXPECT_TRUE(StatusLines().empty());
    Delete(none);
}
