/*
 * Exercises the shared connection manager through a fixture that already holds one use of it in
 * manager. The tests take configurations and ports from the manager, give them back, and check
 * between the steps what it still holds. Two lifetimes are counted apart: the uses of the manager
 * itself, and the uses of each port, which is found by its definition text. Failures meant for the
 * user end up in boxes, so a test can also prove that nothing was shown.
 */
#include "ConnCfgFixture.h"

#include "Lib/conncfg/ModemConnectionCfg.h"
#include "Lib/conncfg/SerialConnectionCfg.h"
#include "Lib/connection/DeviceTurn.h"

#include <list>

using cfgtest::ConnCfgTest;

TEST_F(ConnCfgTest, ManagerCountsItsUsersAndCleanUpAllEndsIt)
{
    // The fixture's own use is the 1 found here. GetInstance adds one per call and CleanUp(false)
    // gives one back, so the count goes 1, 2, 1; two more calls make 3, and CleanUp(true) drops
    // them all at once.
    EXPECT_EQ(CKorQDevConnectionmanager::ReferenceCount(), 1u);
    EXPECT_EQ(CKorQDevConnectionmanager::GetInstance(), manager);
    EXPECT_EQ(CKorQDevConnectionmanager::ReferenceCount(), 2u);
    CKorQDevConnectionmanager::CleanUp(false);
    EXPECT_EQ(CKorQDevConnectionmanager::ReferenceCount(), 1u);
    CKorQDevConnectionmanager::GetInstance();
    CKorQDevConnectionmanager::GetInstance();
    CKorQDevConnectionmanager::CleanUp(true);
    EXPECT_EQ(CKorQDevConnectionmanager::ReferenceCount(), 0u);
    // The count has reached 0, so the manager is fetched again, which leaves the fixture with one
    // use as at the start.
    manager = CKorQDevConnectionmanager::GetInstance();
    EXPECT_EQ(CKorQDevConnectionmanager::ReferenceCount(), 1u);
    EXPECT_EQ(manager->ConfigurationCount(), 0u);
}

TEST_F(ConnCfgTest, ApplicationFiltersListTheirTypesInOrder)
{
    // Lists compare element by element, so the order counts: 0, 2, 3, 1 is not the same as 0, 1,
    // 2, 3.
    const std::pair<ApplicationTp, std::list<int>> cases[] = {
        {ApplicationSerialModemRedir, {0, 2, 3, 4}},
        {ApplicationDevices, {0, 2, 3, 1}},
        {ApplicationParametrisation, {0, 5}},
    };
    for (const auto& [app, types] : cases) {
        manager->AddFilter(ConnTypeModem);  // replaced by the next filter
        manager->SetApplicationFilter(app);
        EXPECT_EQ(manager->GetFilterList(), types) << app;
    }
    manager->ClearFilterList();
    EXPECT_TRUE(manager->GetFilterList().empty());
}

TEST_F(ConnCfgTest, ConfigurationsComeByTypeAndGoOnlyOnce)
{
    const std::pair<int, KorQConnectionTypeTp> cases[] = {
        {0, ConnTypeNone}, {1, ConnTypeProfibusDP}, {2, ConnTypeSerial}, {3, ConnTypeModem},
        {4, ConnTypeRedirector}, {5, ConnTypeFixedSerial}, {6, ConnTypeNone}, {-1, ConnTypeNone},
    };
    // Numbers without a type of their own, such as 6 and -1, still give an object, of type
    // ConnTypeNone, and it has to be deleted like the others.
    for (const auto& [asked, made] : cases) {
        CConnectionCfg* cfg = manager->GetConnectionCfg(KorQConnectionTypeTp(asked));
        EXPECT_EQ(cfg->GetConnectionType(), made) << asked;
        EXPECT_EQ(manager->ConfigurationCount(), 1u);
        EXPECT_EQ(manager->DeleteConnectionCfg(cfg), 0u);
        EXPECT_EQ(manager->ConfigurationCount(), 0u);
    }
    // The manager did not make this one, so it must refuse with 2 and leave the object alone; it
    // lives on the stack and may not be freed.
    CSerialConnectionCfg unknown;
    EXPECT_EQ(manager->DeleteConnectionCfg(&unknown), 2u);
}

TEST_F(ConnCfgTest, ChangingTheTypeCarriesAddressAndLineSettings)
{
    struct Case {
        KorQConnectionTypeTp from;
        KorQConnectionTypeTp to;
        // Whether port, rate and copy flag survive the change. When false, the new configuration
        // must show the defaults of SerialLineSettings; the address survives in either case.
        bool lineCarried;
    };
    const Case cases[] = {
        {ConnTypeSerial, ConnTypeFixedSerial, true},
        {ConnTypeFixedSerial, ConnTypeSerial, true},
        {ConnTypeSerial, ConnTypeModem, false},
        {ConnTypeModem, ConnTypeSerial, false},
        {ConnTypeFixedSerial, ConnTypeFixedSerial, true},
    };
    const SerialLineSettings line{3, 38400, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        CConnectionCfg* before = manager->GetConnectionCfg(c.from);
        before->SetAddress(8);
        if (auto* serial = dynamic_cast<CSerialConnectionCfg*>(before))
            serial->Settings() = line;
        // The count stays at 1, so the new configuration takes the place of the old one and before
        // is not used from here on. In the last row both types are equal, and the test does not
        // ask for a different object.
        CConnectionCfg* after = manager->ChangeConnectionCfg(before, c.to);
        EXPECT_EQ(manager->ConfigurationCount(), 1u);
        EXPECT_EQ(after->GetConnectionType(), c.to);
        EXPECT_EQ(after->GetAddress(), 8);
        if (auto* serial = dynamic_cast<CSerialConnectionCfg*>(after)) {
            const SerialLineSettings expected = c.lineCarried ? line : SerialLineSettings{};
            EXPECT_EQ(serial->Settings().PortNr, expected.PortNr);
            EXPECT_EQ(serial->Settings().Baudrate, expected.Baudrate);
            EXPECT_EQ(serial->Settings().OutputCopiedToInput, expected.OutputCopiedToInput);
        }
        Delete(after);
    }
}

TEST_F(ConnCfgTest, PortsAreSharedByNameAndCounted)
{
    const std::string com1 = "PortID = \"COM1:\", Baudrate = 9600, OutputCopiedToInput = 0";
    // Only the rate differs from com1, which is enough for a port of its own.
    const std::string com1Fast = "PortID = \"COM1:\", Baudrate = 19200, OutputCopiedToInput = 0";
    CPort* first = manager->GetPort(com1, PortTypSerial);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager->GetPort(com1, PortTypTCP), first);  // the name decides, not the type
    CPort* other = manager->GetPort(com1Fast, PortTypSerial);
    EXPECT_NE(other, first);
    // com1 was fetched twice. After the first release the port is still there with an empty slave
    // list; after the second GetSlaves gives null, so no slaves and no port can be told apart.
    manager->ReleasePort(com1);
    EXPECT_EQ(manager->GetSlaves(com1)->size(), 0u);
    manager->ReleasePort(com1);
    EXPECT_EQ(manager->GetSlaves(com1), nullptr);
    manager->ReleasePort(com1);  // unknown by now: ignored
    manager->ReleasePort(com1Fast);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ConnCfgTest, PortsOfOneLineShareItsTurnWhateverTheirRate)
{
    // The turn belongs to the line, not to the port: COM1: and com1 at other rates are separate
    // ports that share one turn, while COM2: has its own.
    const std::string com1 = "PortID = \"COM1:\", Baudrate = 9600, OutputCopiedToInput = 0";
    struct Case {
        std::string definition;
        bool sameLine;
    };
    const Case cases[] = {
        {"PortID = \"COM1:\", Baudrate = 19200, OutputCopiedToInput = 0", true},
        {"PortID = \"com1\", Baudrate = 38400, OutputCopiedToInput = 1", true},
        {"PortID = \"COM2:\", Baudrate = 9600, OutputCopiedToInput = 0", false},
    };
    ASSERT_NE(manager->GetPort(com1, PortTypSerial), nullptr);
    const std::shared_ptr<DeviceTurn> line = manager->LineTurn(com1);
    // Two null turns would compare equal and let the rows with sameLine pass without any turn at
    // all.
    ASSERT_NE(line, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        ASSERT_NE(manager->GetPort(c.definition, PortTypSerial), nullptr);
        EXPECT_EQ(manager->LineTurn(c.definition) == line, c.sameLine);
    }
    manager->ReleasePort(com1);
    for (const Case& c : cases)
        manager->ReleasePort(c.definition);
    // The variable line still keeps the turn alive, so the null shows that the manager goes by its
    // ports and not by whether the turn exists.
    EXPECT_EQ(manager->LineTurn(com1), nullptr);
}

TEST_F(ConnCfgTest, PortsThatCannotBeMadeGiveNull)
{
    // Boards outside 1 to 4 and unknown kinds make nothing, without a word.
    EXPECT_EQ(manager->GetPort("Board5", PortTypProfibusDP), nullptr);
    EXPECT_EQ(manager->GetPort("Board0", PortTypProfibusDP), nullptr);
    EXPECT_EQ(manager->GetPort("Service=ZebRedir", PortTypTp(4)), nullptr);
    EXPECT_TRUE(boxes.Boxes().empty());
    // A port whose set-up fails shows the library's text of the failure.
    EXPECT_EQ(manager->GetPort("Service=zeb-no-such-service", PortTypTCP), nullptr);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_FALSE(boxes.Boxes()[0].text.empty());
    // A port that failed to open leaves no entry behind.
    EXPECT_EQ(manager->GetSlaves("Service=zeb-no-such-service"), nullptr);
}
