// The connection frame dialog and its settings pages, offscreen, through the
// connection manager's Configure.

#include "ChildControls.h"
#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "Lib/conncfg/ConnectionFrameDlg.h"
#include "Lib/conncfg/ModemConnectionCfg.h"
#include "Lib/conncfg/PBConnectionCfg.h"
#include "Lib/conncfg/ReDirConnectionCfg.h"
#include "Lib/conncfg/SerialConnectionCfg.h"
#include "Lib/tests/ConnCfgFixture.h"
#include "Lib/tests/RedirLoopback.h"
#include "Lib/ui/entry/KorQDevUi.h"
#include "PLATFORM/ui/help/Help.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "SIM/remotemain/RemoteMainPeer.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using devtest::In;

constexpr int kSerialPage = 14002, kFixedSerialPage = 14006, kModemPage = 14003, kProfibusPage = 14001,
              kRedirPage = 14005, kNoPage = 10142;

// A page carries its template id as its object name, just as a control carries its own id, so the
// same lookup finds both.
QWidget* PageOf(QWidget* window, int templateId) { return In<QWidget>(window, templateId); }

QStringList Items(QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// The expected texts are kept in code page 1252 and must be converted before they can equal Qt
// strings, as the \xFC in the fixed serial entry shows.
QStringList Texts(const std::vector<std::string>& cp1252)
{
    QStringList texts;
    for (const std::string& text : cp1252)
        texts << plat::Cp1252ToQString(text);
    return texts;
}

// The index is a position in the filtered list, not a connection type. Index 2 is the modem under
// the first application filter but the direct connection when all types are offered.
void ChooseType(QWidget* window, int index)
{
    In<QComboBox>(window, CConnectionFrameDlg::kIdType)->setCurrentIndex(index);
}

QString Address(QWidget* window) { return In<QLineEdit>(window, CConnectionFrameDlg::kIdAddress)->text(); }

void TypeAddress(QWidget* window, const QString& text)
{
    In<QLineEdit>(window, CConnectionFrameDlg::kIdAddress)->setText(text);
}

// True only if the edit, its label and its spin control are all shown. The lookup stands left of
// && so that each id is looked up, and a missing control reported, even after one was found
// hidden.
bool AddressShown(QWidget* window)
{
    bool shown = true;
    for (int id : {CConnectionFrameDlg::kIdAddress, CConnectionFrameDlg::kIdAddressLabel, CConnectionFrameDlg::kIdSpin})
        shown = In<QWidget>(window, id)->isVisibleTo(window) && shown;
    return shown;
}

void Click(QWidget* parent, int id) { In<QAbstractButton>(parent, id)->click(); }

// Fixture that runs the connection manager's Configure in its modal loop and collects the help
// ids. Tests delete the configuration they get back, which keeps the manager's count meaningful.
class ConnectionFrame : public cfgtest::ConnCfgTest {
protected:
    ConnectionFrame()
    {
        InitKorQDevUi();
        plat::SetHelpHandler([this](const std::string&, uint32_t id) { helpIds.push_back(id); });
    }
    // The handler refers to this fixture and must not outlive it.
    ~ConnectionFrame() override { plat::SetHelpHandler({}); }

    // Configure on cfg; the steps act in the frame window once it is shown.
    // A window the steps left open is cancelled.
    CConnectionCfg* Configure(CConnectionCfg* cfg, const std::function<void(QDialog*)>& steps)
    {
        // Queued before Configure, which blocks until the frame closes. A failed assertion in the
        // steps only leaves the steps; the window is then still rejected, so the test goes on to
        // its own checks.
        QTimer::singleShot(0, [steps] {
            auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(window, nullptr);
            steps(window);
            if (window->isVisible())
                window->reject();
        });
        return manager->Configure(cfg);
    }

    // Gives a serial configuration on port 2 with 38400 baud and the echo flag set, the values the
    // page tests start from.
    CSerialConnectionCfg* Serial(int address)
    {
        auto* cfg = static_cast<CSerialConnectionCfg*>(manager->GetConnectionCfg(ConnTypeSerial));
        cfg->Settings() = {2, 38400, 1};
        cfg->SetAddress(address);
        return cfg;
    }

    // Counts from the first to the last type, so it relies on their values being consecutive. The
    // order in the list is a different one, with fixed serial ahead of the modem.
    void OfferAll()
    {
        manager->ClearFilterList();
        for (int type = ConnTypeNone; type <= ConnTypeFixedSerial; ++type)
            manager->AddFilter(KorQConnectionTypeTp(type));
    }

    std::vector<uint32_t> helpIds;
};

}  // namespace

TEST(ConnectionFramePlacement, PageCentredInTheFrameOrSpanningIt)
{
    const CRect frame(10, 40, 390, 270);  // 380 x 230
    struct Case {
        CSize page;
        CRect placed;
    };
    // A smaller page is inset by half the difference on both sides. For 200 x 100 that is 90 and
    // 65, so left is 10 + 90 and right 390 - 90. For 201 x 101 the halves 89.5 and 64.5 become 89
    // and 64, which makes the result 202 x 102, one unit larger than the page each way. For 379 x
    // 229 the half is 0 and the page fills the frame.
    const Case cases[] = {
        {{200, 100}, {100, 105, 300, 205}},
        {{201, 101}, {99, 104, 301, 206}},   // odd differences: d rounds toward zero
        {{380, 230}, {11, 39, 389, 269}},    // as large: spans, one unit in, vertically one up
        {{500, 300}, {11, 39, 389, 269}},
        {{379, 229}, {10, 40, 390, 270}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CConnectionFrameDlg::PagePlace(frame, c.page), c.placed) << c.page.cx << " x " << c.page.cy;
}

// Runs the frame once per filter and confirms it untouched. An initial type that the filter does
// not offer falls back to the first entry, so OK then returns a configuration of that entry's
// type.
TEST_F(ConnectionFrame, OffersTheFilteredTypesInOrderAndKeepsTheDevicesAddress)
{
    using Filter = std::function<void()>;
    struct Case {
        const char* name;
        Filter filter;
        KorQConnectionTypeTp initialType;
        std::vector<std::string> types;
        // Position expected to be selected in the list of types above, not a type value.
        int selected;
        bool addressShown;
        KorQConnectionTypeTp resultType;
    };
    const std::string none = "keine Verbindung", pb = "Profibus DP", serial = "Direktverbindung",
                      modem = "Modemverbindung", redir = "Vermittelte Verbindung",
                      fixed = "Direktverbindung f\xFCr Gesamtparametrierung";
    const Case cases[] = {
        {"only 5", [this] { manager->ClearFilterList(); manager->AddFilter(ConnTypeFixedSerial); }, ConnTypeSerial,
         {fixed}, 0, false, ConnTypeFixedSerial},
        {"app 1", [this] { manager->SetApplicationFilter(ApplicationSerialModemRedir); }, ConnTypeSerial,
         {none, serial, modem, redir}, 1, true, ConnTypeSerial},
        {"app 2", [this] { manager->SetApplicationFilter(ApplicationDevices); }, ConnTypeModem,
         {none, pb, serial, modem}, 3, true, ConnTypeModem},
        {"app 2, initial not offered", [this] { manager->SetApplicationFilter(ApplicationDevices); },
         ConnTypeRedirector, {none, pb, serial, modem}, 0, false, ConnTypeNone},
        {"app 3, fixed serial", [this] { manager->SetApplicationFilter(ApplicationParametrisation); },
         ConnTypeFixedSerial, {none, fixed}, 1, false, ConnTypeFixedSerial},
        {"app 1, no connection", [this] { manager->SetApplicationFilter(ApplicationSerialModemRedir); },
         ConnTypeNone, {none, serial, modem, redir}, 0, false, ConnTypeNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filter has to be set before Configure, as the frame offers its types from it.
        c.filter();
        CConnectionCfg* initial = manager->GetConnectionCfg(c.initialType);
        initial->SetAddress(7);
        CConnectionCfg* result = Configure(initial, [&](QDialog* window) {
            auto* types = In<QComboBox>(window, CConnectionFrameDlg::kIdType);
            EXPECT_EQ(Items(types), Texts(c.types));
            EXPECT_EQ(types->currentIndex(), c.selected);
            EXPECT_EQ(AddressShown(window), c.addressShown);
            // The edit holds the address even when the chosen type hides it; that is how it
            // survives OK for a type without a visible address.
            EXPECT_EQ(Address(window), "7");
            Click(window, CModalDialog::kIdOk);
        });
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetConnectionType(), c.resultType);
        // Opening and confirming keeps the device's address, whatever is shown.
        EXPECT_EQ(result->GetAddress(), 7);
        // The same object comes back exactly when the type is unchanged. Otherwise a new
        // configuration replaces the initial one, and the count of 1 shows that the old one is
        // gone.
        EXPECT_EQ(result == initial, c.initialType == c.resultType);
        EXPECT_EQ(manager->ConfigurationCount(), 1u);
        // Brings the count back to zero for the next case.
        Delete(result);
    }
}

TEST_F(ConnectionFrame, SerialDeviceSwitchedToModemGivesAModemConfigurationWithTheTypedAddress)
{
    manager->SetApplicationFilter(ApplicationSerialModemRedir);
    CConnectionCfg* initial = Serial(4);
    CConnectionCfg* result = Configure(initial, [](QDialog* window) {
        EXPECT_EQ(Address(window), "4");
        ChooseType(window, 2);
        QWidget* page = PageOf(window, kModemPage);
        EXPECT_TRUE(page->isVisible());
        // The serial page is still found after the switch: pages are hidden, not destroyed, when
        // another type is chosen.
        EXPECT_FALSE(PageOf(window, kSerialPage)->isVisible());
        EXPECT_EQ(Items(In<QComboBox>(page, CModemConnectionDlg::kIdLine)), QStringList{cfgtest::kModemLine});
        In<QLineEdit>(page, CModemConnectionDlg::kIdPhone)->setText("0815-4711");
        // Changing the type must not reset the address; only the typing below does.
        EXPECT_EQ(Address(window), "4");
        TypeAddress(window, "17");
        Click(window, CModalDialog::kIdOk);
    });
    // The initial configuration has been deleted by now, so its pointer may be compared but not
    // followed.
    ASSERT_NE(result, initial);
    auto* modem = dynamic_cast<CModemConnectionCfg*>(result);
    ASSERT_NE(modem, nullptr);
    EXPECT_EQ(modem->GetAddress(), 17);
    EXPECT_EQ(modem->m_LineName, cfgtest::kModemLine);
    EXPECT_EQ(modem->m_PhoneNr, "0815-4711");
    EXPECT_EQ(modem->GetDlg(), nullptr);  // the page goes with the frame
    EXPECT_EQ(manager->ConfigurationCount(), 1u);  // the serial one was deleted
    Delete(result);
}

// Changes the port, the type and the address before cancelling, so that each of the three would
// show if it leaked into the original.
TEST_F(ConnectionFrame, CancelGivesBackTheOriginalUnchanged)
{
    manager->SetApplicationFilter(ApplicationSerialModemRedir);
    CSerialConnectionCfg* initial = Serial(4);
    CConnectionCfg* result = Configure(initial, [](QDialog* window) {
        In<QComboBox>(PageOf(window, kSerialPage), CSerialConnectionDlg::kIdPort)->setCurrentIndex(0);
        ChooseType(window, 2);
        TypeAddress(window, "17");
        Click(window, CModalDialog::kIdCancel);
    });
    ASSERT_EQ(result, initial);
    EXPECT_EQ(initial->GetAddress(), 4);
    // The page is gone after the cancel, so taking its values must change nothing: the port stays
    // 2 although the first entry was chosen.
    initial->TakeDlgValues();
    EXPECT_EQ(initial->Settings().PortNr, 2);
    EXPECT_EQ(initial->GetDlg(), nullptr);
    EXPECT_EQ(manager->ConfigurationCount(), 1u);

    // Without a device's configuration a cancel gives none.
    EXPECT_EQ(Configure(nullptr, [](QDialog* window) { Click(window, CModalDialog::kIdCancel); }), nullptr);
    // Still just the initial configuration; the cancelled frame has left none of its own behind.
    EXPECT_EQ(manager->ConfigurationCount(), 1u);
    Delete(initial);
}

TEST_F(ConnectionFrame, ChoosingTheInitialTypeReturnsItWithItsNewSettings)
{
    manager->SetApplicationFilter(ApplicationSerialModemRedir);
    CSerialConnectionCfg* initial = Serial(4);
    CConnectionCfg* result = Configure(initial, [](QDialog* window) {
        QWidget* page = PageOf(window, kSerialPage);
        auto* port = In<QComboBox>(page, CSerialConnectionDlg::kIdPort);
        auto* baud = In<QComboBox>(page, CSerialConnectionDlg::kIdBaud);
        EXPECT_EQ(port->currentText(), "COM 2");
        EXPECT_EQ(baud->currentText(), "38400");
        EXPECT_TRUE(In<QCheckBox>(page, CSerialConnectionDlg::kIdEcho)->isChecked());
        // Ports are listed from COM 1, so index 2 is COM 3 and must come back as port number 3.
        port->setCurrentIndex(2);
        baud->setCurrentIndex(baud->findText("19200"));
        In<QCheckBox>(page, CSerialConnectionDlg::kIdEcho)->setChecked(false);
        // Away and back: the page is made once and keeps what was chosen.
        ChooseType(window, 3);
        ChooseType(window, 1);
        // Comparing pointers proves that this is the same page and not a new one filled with equal
        // values.
        EXPECT_EQ(PageOf(window, kSerialPage), page);
        EXPECT_EQ(port->currentText(), "COM 3");
        TypeAddress(window, "5");
        Click(window, 57670);
        Click(window, CModalDialog::kIdOk);
    });
    ASSERT_EQ(result, initial);
    EXPECT_EQ(initial->Settings().PortNr, 3);
    EXPECT_EQ(initial->Settings().Baudrate, 19200);
    EXPECT_EQ(initial->Settings().OutputCopiedToInput, 0);
    EXPECT_EQ(initial->GetAddress(), 5);
    // The help id is derived from the frame's template, and a single entry shows that only the
    // help button asked for help.
    EXPECT_EQ(helpIds, std::vector<uint32_t>{0x20000 + CConnectionFrameDlg::kTemplate});
    Delete(initial);
}

// The refused OK must leave the frame usable: a corrected address is accepted by the next OK, and
// just one message has been shown.
TEST_F(ConnectionFrame, AnAddressThatIsNoNumberKeepsTheWindowOpen)
{
    manager->SetApplicationFilter(ApplicationSerialModemRedir);
    CSerialConnectionCfg* initial = Serial(4);
    CConnectionCfg* result = Configure(initial, [](QDialog* window) {
        TypeAddress(window, "x");
        Click(window, CModalDialog::kIdOk);
        EXPECT_TRUE(window->isVisible());
        TypeAddress(window, "9");
        Click(window, CModalDialog::kIdOk);
    });
    EXPECT_EQ(result, initial);
    EXPECT_EQ(initial->GetAddress(), 9);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Geben Sie eine ganze Zahl ein.");
    Delete(initial);
}

// Each case opens a new frame without an initial configuration, chooses a type, changes its page
// and checks the configuration that OK returns.
TEST_F(ConnectionFrame, EveryPageExchangesItsSettings)
{
    OfferAll();
    struct Case {
        int index;  // in the order none, Profibus, serial, fixed serial, modem, redirector
        int page;
        std::function<void(QWidget* page)> steps;
        std::function<void(CConnectionCfg*)> check;
    };
    const Case cases[] = {
        {0, kNoPage, [](QWidget*) {}, [](CConnectionCfg* cfg) { EXPECT_EQ(cfg->GetConnectionType(), ConnTypeNone); }},
        {1, kProfibusPage,
         [](QWidget* page) {
             auto* board = In<QLineEdit>(page, CPBConnectionDlg::kIdBoard);
             EXPECT_EQ(board->text(), "1");
             auto* spin = In<QAbstractSpinBox>(page, CPBConnectionDlg::kIdSpin);
             // Two steps from the preset 1 give 3, which the edit must follow.
             spin->stepUp();
             spin->stepUp();
             EXPECT_EQ(board->text(), "3");
             // The edit itself accepts the 9; the next step brings it back to the upper limit 4,
             // and that is what gets stored.
             board->setText("9");
             spin->stepUp();  // the arrows stay within 1..4
             EXPECT_EQ(board->text(), "4");
         },
         [](CConnectionCfg* cfg) { EXPECT_EQ(static_cast<CPBConnectionCfg*>(cfg)->m_BoardNr, 4); }},
        {3, kFixedSerialPage,
         [](QWidget* page) {
             // Uses findChild directly, because In would report the absent control as a failure,
             // and here its absence is expected.
             EXPECT_EQ(page->findChild<QComboBox*>(QString::number(CSerialConnectionDlg::kIdBaud)), nullptr);
             // Index 3 is the fourth port, checked below as port number 4.
             In<QComboBox>(page, CSerialConnectionDlg::kIdPort)->setCurrentIndex(3);
             In<QCheckBox>(page, CSerialConnectionDlg::kIdEcho)->setChecked(true);
         },
         [](CConnectionCfg* cfg) {
             EXPECT_EQ(cfg->GetConnectionType(), ConnTypeFixedSerial);
             const SerialLineSettings& line = static_cast<CFixedSerialConnectionCfg*>(cfg)->Settings();
             EXPECT_EQ(line.PortNr, 4);
             EXPECT_EQ(line.OutputCopiedToInput, 1);
         }},
        {5, kRedirPage,
         [](QWidget* page) {
             In<QLineEdit>(page, CReDirConnectionDlg::kIdIPAddress)->setText("192.0.2.7");
             Click(page, CReDirConnectionDlg::kIdModem);
             In<QLineEdit>(page, CReDirConnectionDlg::kIdPhone)->setText("030-1234");
         },
         [](CConnectionCfg* cfg) {
             const RedirSettings& redir = static_cast<CReDirConnectionCfg*>(cfg)->Settings();
             EXPECT_EQ(redir.RedirTyp, 2);
             // The address is kept although the kind was changed to modem after it was typed.
             EXPECT_EQ(redir.IPAddress, "192.0.2.7");
             EXPECT_EQ(redir.PhoneNr, "030-1234");
             // No step chose a line, so this is the one the page had preselected.
             EXPECT_EQ(redir.LineName, cfgtest::kModemLine);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        CConnectionCfg* result = Configure(nullptr, [&](QDialog* window) {
            ChooseType(window, c.index);
            QWidget* page = PageOf(window, c.page);
            // If the page is missing, this leaves the steps, the frame is cancelled, and the null
            // result stops the test below.
            ASSERT_NE(page, nullptr);
            EXPECT_TRUE(page->isVisible());
            const CRect frame = [&] {
                // Right and bottom are built from position plus size, because a CRect ends one
                // past the last unit while QRect::right() returns the last one.
                const QRect r = In<QWidget>(window, CConnectionFrameDlg::kIdFrame)->geometry();
                return CRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
            }();
            const QSize size = page->sizeHint();
            const CRect placed = CConnectionFrameDlg::PagePlace(frame, {size.width(), size.height()});
            // Ties the real layout to PagePlace, whose arithmetic has its own test above.
            EXPECT_EQ(page->geometry(), QRect(placed.left, placed.top, placed.Width(), placed.Height()));
            c.steps(page);
            Click(window, CModalDialog::kIdOk);
        });
        ASSERT_NE(result, nullptr);
        c.check(result);
        Delete(result);
    }
}

TEST_F(ConnectionFrame, ConfigureButtonsOpenTheModemSettings)
{
    OfferAll();
    // With all types offered, 4 is the modem and 5 the redirector.
    for (const int index : {4, 5}) {
        Configure(nullptr, [&](QDialog* window) {
            ChooseType(window, index);
            QWidget* page = PageOf(window, index == 4 ? kModemPage : kRedirPage);
            // The redirector page starts with LAN chosen and its modem controls disabled, and a
            // click on a disabled button does nothing.
            if (index == 5)
                Click(page, CReDirConnectionDlg::kIdModem);
            bool opened = false;
            // Queued before the click, as the modem window runs its own modal loop inside it. The
            // comparison with the frame keeps the frame from being taken for the modem window if
            // none opens.
            QTimer::singleShot(0, [&] {
                QWidget* modem = QApplication::activeModalWidget();
                opened = modem && modem != window && modem->findChild<QLineEdit*>("100");
                if (modem && modem != window)
                    In<QPushButton>(modem, 2)->click();
            });
            Click(page, 11014);
            EXPECT_TRUE(opened) << index;
        });
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    // No step confirms the frame, so it is cancelled each time, and without an initial
    // configuration nothing may remain.
    EXPECT_EQ(manager->ConfigurationCount(), 0u);
}

namespace {

// The redirector page against the test communication server on a free port
// with the remote main program as its client.
class RedirectorPage : public ConnectionFrame {
protected:
    // The port is chosen once and shared by the suite's tests, then given up at the end.
    static void SetUpTestSuite() { cfgtest::RedirLoopback::ChoosePort(); }
    static void TearDownTestSuite() { cfgtest::RedirLoopback::ForgetPort(); }

    RedirectorPage()
    {
        // The peer offers two devices with ids 5 and 9, deliberately unlike their list positions 0
        // and 1.
        redir.StartPeer(sim::DeviceListing({{5, "Station A"}, {9, "Station B"}}));
        manager->SetApplicationFilter(ApplicationSerialModemRedir);
    }

    cfgtest::RedirLoopback redir;
    // Only a reference to the pointer that redir owns, so redir has to be declared before it.
    std::unique_ptr<sim::RemoteMainPeer>& peer = redir.peer;
};

}  // namespace

// Checks which controls each kind of redirection enables, then loads the device list from the peer
// and stores the second device.
TEST_F(RedirectorPage, EnablesByKindAndLoadsTheRemoteDevices)
{
    using D = CReDirConnectionDlg;
    const std::vector<int> lan = {D::kIdIPAddress, D::kIdIPLabel};
    const std::vector<int> serial = {D::kIdPort, D::kIdPortLabel, D::kIdBaud, D::kIdBaudLabel};
    const std::vector<int> modem = {D::kIdLine, D::kIdLineLabel, D::kIdConfigure, D::kIdPhone, D::kIdPhoneLabel};
    // Counts the enabled controls of a group: the group's size means all of them, and 0 means
    // none.
    auto enabled = [](QWidget* page, const std::vector<int>& ids) {
        int count = 0;
        for (int id : ids)
            count += In<QWidget>(page, id)->isEnabled() ? 1 : 0;
        return count;
    };
    CConnectionCfg* result = Configure(nullptr, [&](QDialog* window) {
        ChooseType(window, 3);
        QWidget* page = PageOf(window, kRedirPage);
        // The serial kind cannot be chosen here, so its group stays disabled throughout.
        EXPECT_FALSE(In<QWidget>(page, D::kIdSerial)->isEnabled());
        EXPECT_TRUE(In<QRadioButton>(page, D::kIdLan)->isChecked());
        EXPECT_EQ(enabled(page, lan), 2);
        EXPECT_EQ(enabled(page, serial) + enabled(page, modem), 0);
        Click(page, D::kIdModem);
        EXPECT_EQ(enabled(page, modem), 5);
        EXPECT_EQ(enabled(page, serial) + enabled(page, lan), 0);
        Click(page, D::kIdLan);
        EXPECT_EQ(enabled(page, lan), 2);
        EXPECT_EQ(enabled(page, modem), 0);

        In<QLineEdit>(page, D::kIdIPAddress)->setText("127.0.0.1");
        // The list is read right after the click, so loading must be complete when the click
        // returns.
        Click(page, D::kIdLoadDevices);
        auto* devices = In<QComboBox>(page, D::kIdDevices);
        EXPECT_EQ(Items(devices), (QStringList{"Station A", "Station B"}));
        EXPECT_EQ(devices->currentIndex(), 0);
        // Selects Station B; what has to be stored is its id 9, not its position 1.
        devices->setCurrentIndex(1);
        Click(window, CModalDialog::kIdOk);
    });
    ASSERT_NE(result, nullptr);
    const RedirSettings& settings = static_cast<CReDirConnectionCfg*>(result)->Settings();
    EXPECT_EQ(settings.DeviceID, 9);
    EXPECT_EQ(settings.DeviceName, "Station B");
    EXPECT_EQ(settings.IPAddress, "127.0.0.1");
    // One press of the load button makes one request; choosing a device and confirming must not
    // ask the peer again.
    EXPECT_EQ(peer->Requests(), 1);
    EXPECT_TRUE(boxes.Boxes().empty());
    Delete(result);
}
