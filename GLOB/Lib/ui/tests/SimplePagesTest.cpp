/*
 * Works the recorder's pages the way a user does and compares what comes out: storages, exported
 * text, message boxes and the state of controls. A page test fetches a component from the
 * fixture's tree, opens its page, types or clicks by numeric control id and ends the frame with OK
 * or Cancel. Storage is prepared before the page opens and read again after the frame has ended.
 * The device interface has a modal dialog of its own instead, so its input is queued before the
 * call that blocks.
 */
#include "Lib/components/KorBinaryOutput.h"
#include "Lib/components/KorCommon.h"
#include "Lib/components/KorDevConnection.h"
#include "Lib/components/KorDistortionRecording.h"
#include "Lib/components/KorPrConnection.h"
#include "Lib/components/KorWorkRecording.h"
#include "Lib/entry/Resources.h"
#include "Lib/ui/tests/PageFixture.h"

#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/config/VkCfgCtr.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

using namespace korqdev;
using pagetest::PageTest;

namespace {

// Collects depth first, a node ahead of what lies below it. A container can be configurable itself
// and still contribute its children. The pointers are borrowed from the tree and hold only while
// root lives.
std::vector<VkCfgComp*> ConfigurableComponents(VkCfgComp& node)
{
    std::vector<VkCfgComp*> found;
    if (node.IsConfigurable()) found.push_back(&node);
    if (auto* container = dynamic_cast<VkCfgCtr*>(&node)) {
        for (VkCfgComp* child : container->GetChildren()) {
            for (VkCfgComp* below : ConfigurableComponents(*child)) found.push_back(below);
        }
    }
    return found;
}

}  // namespace

// Every page opens in the frame; OK without input leaves the storages as they
// were, also on codes the lists do not offer.
TEST_F(PageTest, EveryPageOpensAndOkKeepsTheSettings)
{
    for (bool offered : {true, false}) {
        // The second round writes its codes straight into the storages, past the pages, on the
        // tree that the first round has already saved.
        if (!offered) {
            Find<KorCommon>(kStrBasics, kStrCommon).Storage().TimebaseContinuousUI = 1;
            Find<KorCommon>(kStrBasics, kStrCommon).Storage().TimebaseContinuous = 2;
            Find<KorWorkRecording>(kStrContinuous, kStrWork).Storage().Timebase = 16;
            Find<KorPrConnection>(kStrBasics, kStrNetwork).Storage().NetMode = 2;
            Find<KorPrConnection>(kStrBasics, kStrNetwork).Storage().Frequency = 3;
            Find<KorCommon>(kStrBasics, kStrCommon).Storage().FlickerMode = 4;
            Find<KorWorkRecording>(kStrContinuous, kStrWork).Storage().RecordingMode[1] = 5;
            Find<KorBinaryOutput>(kStrBasics, kStrBinaryOutput, " 1").Storage().BinaryOpMode = 0;
        }
        // Taken after the codes are set, so the comparison at the end covers them too: a page that
        // replaced an unknown code by its first list entry would change the export.
        const std::string before = Exported();
        const auto components = ConfigurableComponents(*root);
        ASSERT_GT(components.size(), 30u);
        for (VkCfgComp* component : components) {
            // Open reuses the running frame, so all the pages are visited in one frame and the
            // single OK below saves them together.
            VkCfgDlg* page = Open(*component);
            ASSERT_NE(page, nullptr) << component->GetName();
            // The pattern takes object names of five digits starting with 1, such as 11007. A page
            // without a control of that kind would have opened empty.
            EXPECT_FALSE(page->findChildren<QWidget*>(QRegularExpression("^1\\d{4}$")).isEmpty()) << component->GetName();
        }
        EXPECT_TRUE(PressOk());
        EXPECT_EQ(Exported(), before) << "offered " << offered;
        EXPECT_TRUE(boxes.Boxes().empty());
    }
}

TEST_F(PageTest, DescriptionPagesShowTheirSectionOrHideTheText)
{
    struct Case {
        const char* language;
        uint32_t container;  // 0: the device page
        bool shown;
    };
    const Case cases[] = {
        {"GR", 0, true}, {"GR", kStrBasics, true}, {"GR", kStrContinuous, true}, {"GR", kStrEvent, true},
        {"XX", 0, false}, {"XX", kStrEvent, false},
    };
    for (const Case& c : cases) {
        // The language is switched while no frame is open. Each round ends with Cancel, so the
        // next Open starts a new frame under the new code.
        SetLanguageCode(c.language);
        VkCfgComp& component = c.container ? *root->GetComp(LoadResString(c.container)) : *root;
        ASSERT_NE(Open(component), nullptr) << c.container;
        auto* text = Ctrl<QPlainTextEdit>(11014);
        ASSERT_NE(text, nullptr);
        // isHidden reports whether the text itself was hidden, whereas isVisible would also depend
        // on the windows around it.
        EXPECT_EQ(!text->isHidden(), c.shown) << c.language << " " << c.container;
        EXPECT_EQ(text->toPlainText().isEmpty(), !c.shown);
        PressCancel();
    }
    // The language code is not part of the fixture, so it is put back for the tests that follow.
    SetLanguageCode("GR");
}

// Network page: the checks of the five edits against their partners.
TEST_F(PageTest, NetworkEditsAreCheckedWhenLeft)
{
    // The rows run in order on one open page, and an accepted value sets the limits for the rows
    // after it. Once 11040 holds 0.2, the edit 11008 refuses 0.3 with an upper limit of 0.200.
    // With 11040 at 1000 the limit is 0.280 instead, so the smaller of partner and fixed maximum
    // counts.
    struct Case {
        int id;
        const char* typed;
        const char* message;  // nullptr: accepted
        const char* shown;    // the text after a refusal: the last accepted one
    };
    // Starting from the defaults: primary 10 kV / 0.1 kV, 1000 A / 1 A.
    const Case cases[] = {
        {11007, "230,1", nullptr, nullptr},
        {11007, "0", " 0.000 und 280.000 V", "230.1"},
        {11007, "281", " 0.000 und 280.000 V", "230.1"},
        {11007, "abc", " 0.000 und 280.000 V", "230.1"},
        {11040, "0,05", " 0.100 und 1000.000 kV", "10"},
        {11040, "0,2", nullptr, nullptr},
        {11008, "0,3", " 0.000 und  0.200 kV", "0.1"},
        {11008, "0,1", nullptr, nullptr},
        {11040, "1000", nullptr, nullptr},
        {11008, "0,29", " 0.000 und  0.280 kV", "0.1"},
        {11008, "0,28", nullptr, nullptr},
        {11044, "6,5", " 0.000 und  6.000 A", "1"},
        {11044, "5", nullptr, nullptr},
        {11045, "0,5", " 5.000 und 100000.000 A", "1000"},
        {11045, "5", nullptr, nullptr},
        {11044, "5", " 0.000 und  5.000 A", "5"},
    };
    // The last rows show that equality depends on the side. 11045 accepts 5 while 11044 holds 5,
    // but 11044 then refuses 5 with the range 0.000 to 5.000. The fixed maximum is different, as
    // 11008 accepts exactly 0.28.
    auto& network = Find<KorPrConnection>(kStrBasics, kStrNetwork);
    network.Storage().ConvU = 1;
    network.Storage().ConvI = 1;
    ASSERT_NE(Open(network), nullptr);
    for (const Case& c : cases) {
        // Boxes pile up over the rows, so a row is judged by the difference: none for an accepted
        // value, exactly one for a refused value.
        const size_t before = boxes.Boxes().size();
        Type(c.id, c.typed);
        pagetest::PageTest::Settle();
        if (!c.message) {
            EXPECT_EQ(boxes.Boxes().size(), before) << c.id << " " << c.typed;
            continue;
        }
        ASSERT_EQ(boxes.Boxes().size(), before + 1) << c.id << " " << c.typed;
        EXPECT_EQ(boxes.Boxes().back().text,
                  std::string("Falsche Eingabe!\n\tDer Wert muss im Bereich\n\t") + c.message + " liegen.");
        // The restored text is the accepted number written anew and not the characters typed:
        // "230,1" comes back as "230.1".
        EXPECT_EQ(Ctrl<QLineEdit>(c.id)->text(), c.shown) << c.id << " " << c.typed;
    }
}

TEST_F(PageTest, NetworkNominalVoltageKeepsWhatWasTyped)
{
    auto& network = Find<KorPrConnection>(kStrBasics, kStrNetwork);
    ASSERT_NE(Open(network), nullptr);
    Type(11007, "230,1");
    ASSERT_TRUE(PressOk());
    // The value must stay a double all the way. Passed through a float, 230.1 would become about
    // 230.100006 and fail here.
    EXPECT_DOUBLE_EQ(network.Storage().NominalVoltage, 230.1);
    const std::string file = tmp.File("params.txt");
    network.MakeASCIIParams(file);
    EXPECT_NE(plat::testing::TempDir::Read(file).find("NomVolt=230.1\r\n"), std::string::npos)
        << plat::testing::TempDir::Read(file);
}

TEST_F(PageTest, NetworkFrequencySwitchMovesTheFrequencyTriggers)
{
    auto& network = Find<KorPrConnection>(kStrBasics, kStrNetwork);
    // A reference into the component's storage, so the checks below see what OK wrote without
    // another lookup.
    auto& triggers = Find<KorDistortionRecording>(kStrEvent, kStrFrequency).Storage().TriggerValue[0];
    ASSERT_NE(Open(network), nullptr);
    Ctrl<QAbstractButton>(11054)->click();
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(network.Storage().Frequency, 2);
    // Frequency holds a code, here 2, while the triggers are in hertz: 60 + 0.5 and 60 - 0.5. The
    // move belongs to a change of frequency and not to each save, which is why 61 has to survive
    // the second OK.
    EXPECT_EQ(triggers[0], 60.5);
    EXPECT_EQ(triggers[1], 59.5);

    // Saved again at 60 Hz: thresholds edited meanwhile stay.
    triggers[0] = 61;
    ASSERT_NE(Open(network), nullptr);
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(triggers[0], 61);
}

TEST_F(PageTest, NetworkTransformerRadiosEnableTheirEdits)
{
    ASSERT_NE(Open(Find<KorPrConnection>(kStrBasics, kStrNetwork)), nullptr);
    EXPECT_TRUE(Ctrl<QLineEdit>(11007)->isEnabled());
    EXPECT_FALSE(Ctrl<QLineEdit>(11040)->isEnabled());
    EXPECT_FALSE(Ctrl<QLineEdit>(11045)->isEnabled());
    // After both clicks the single voltage edit 11007 is off, while 11008 and 11044, one edit from
    // each of the voltage and current pairs, are on.
    Ctrl<QAbstractButton>(11038)->click();
    Ctrl<QAbstractButton>(11043)->click();
    EXPECT_FALSE(Ctrl<QLineEdit>(11007)->isEnabled());
    EXPECT_TRUE(Ctrl<QLineEdit>(11008)->isEnabled());
    EXPECT_TRUE(Ctrl<QLineEdit>(11044)->isEnabled());
    EXPECT_EQ(Ctrl<QComboBox>(11035)->count(), 3);
    EXPECT_EQ(Frame()->GetCurrentHelpId(), 0x20BCEu);
}

TEST_F(PageTest, BinaryOutputUnitsFollowTheMode)
{
    struct Case {
        int mode;
        const char* unit;
        bool enabled;
    };
    const Case cases[] = {{1, "", false}, {2, "kWh", true}, {3, "kWh", true}, {4, "kvarh", true},
                          {5, "kvarh", true}, {6, "kVAh", true}, {7, "", false}, {8, "", true}, {9, "", false}};
    auto& output = Find<KorBinaryOutput>(kStrBasics, kStrBinaryOutput, " 2");
    ASSERT_NE(Open(output), nullptr);
    // The expected title is written in code page 1252, where E4 is the a-umlaut, and has to be
    // converted before it is compared with Qt's Unicode text. The number at its end matches the
    // suffix used to find the component.
    EXPECT_EQ(Ctrl<QGroupBox>(11004)->title(), plat::Cp1252ToQString("Bin\xE4rausgang 2"));
    auto* combo = Ctrl<QComboBox>(11022);
    EXPECT_EQ(combo->currentData().toUInt(), 9u);
    for (const Case& c : cases) {
        // Modes are chosen by the data of the list entry, so the test does not depend on the order
        // of the list.
        combo->setCurrentIndex(combo->findData(QVariant::fromValue(static_cast<uint32_t>(c.mode))));
        // An empty unit does not imply a disabled edit: mode 8 has no unit but takes a value,
        // while 1, 7 and 9 have neither.
        EXPECT_EQ(Ctrl<QLabel>(11055)->text(), c.unit) << c.mode;
        EXPECT_EQ(Ctrl<QLineEdit>(11037)->isEnabled(), c.enabled) << c.mode;
    }
    // The loop ended on mode 9, which leaves the edit empty. Going back to mode 8 must fill in
    // 0.85 again.
    EXPECT_EQ(Ctrl<QLineEdit>(11037)->text(), "");
    combo->setCurrentIndex(combo->findData(QVariant::fromValue(8u)));
    EXPECT_EQ(Ctrl<QLineEdit>(11037)->text(), "0.85");
}

TEST_F(PageTest, BinaryOutputValueChecks)
{
    auto& output = Find<KorBinaryOutput>(kStrBasics, kStrBinaryOutput, " 1");
    ASSERT_NE(Open(output), nullptr);
    auto* combo = Ctrl<QComboBox>(11022);
    combo->setCurrentIndex(combo->findData(QVariant::fromValue(8u)));
    // Mode 8 accepts values from -1 to 1, so 1.5 is refused and the edit returns to the 0.85 it
    // had on entering the mode.
    Type(11037, "1.5");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Falsche Eingabe!\n\tDer Wert muss im Bereich\n\t-1.000 und  1.000  liegen.");
    EXPECT_EQ(Ctrl<QLineEdit>(11037)->text(), "0.85");

    // Saving repeats the check: the page stays and nothing is stored.
    Ctrl<QLineEdit>(11037)->setText("2");
    EXPECT_FALSE(PressOk());
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    // The list shows mode 8 by now, yet the storage still has 1: the refused OK must not save even
    // the part that was valid.
    EXPECT_EQ(output.Storage().BinaryOpMode, 1);

    // A pulse value typed with a comma is kept whole; no number is silently refused.
    combo->setCurrentIndex(combo->findData(QVariant::fromValue(2u)));
    // In mode 2 text that is no number turns into 0 without a message, so the box count stays at
    // the two from mode 8.
    Type(11037, "x");
    EXPECT_EQ(Ctrl<QLineEdit>(11037)->text(), "0");
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    Type(11037, "1,5");
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(output.Storage().BinaryOpMode, 2);
    EXPECT_EQ(output.Storage().Power, 1.5);
}

TEST_F(PageTest, CommonSettingsEnableDatesByTheRecordingMode)
{
    ASSERT_NE(Open(Find<KorCommon>(kStrBasics, kStrCommon)), nullptr);
    // Start and stop edits are switched as two groups, each probed by two of its edits. 11044
    // comes last, after 11046 has enabled both groups, so it proves that they are switched off
    // again and not merely left off.
    const struct {
        int radio;
        bool start, stop;
    } cases[] = {{11045, true, false}, {11046, true, true}, {11044, false, false}};
    for (const auto& c : cases) {
        Ctrl<QAbstractButton>(c.radio)->click();
        EXPECT_EQ(Ctrl<QLineEdit>(11037)->isEnabled(), c.start) << c.radio;
        EXPECT_EQ(Ctrl<QLineEdit>(11047)->isEnabled(), c.start) << c.radio;
        EXPECT_EQ(Ctrl<QLineEdit>(11048)->isEnabled(), c.stop) << c.radio;
        EXPECT_EQ(Ctrl<QLineEdit>(11052)->isEnabled(), c.stop) << c.radio;
    }
    EXPECT_EQ(Frame()->GetCurrentHelpId(), 0x20BD1u);
}

TEST_F(PageTest, CommonSettingsCheckTheDates)
{
    struct Case {
        const char* day;
        const char* month;
        const char* year;
        const char* hour;
        const char* minute;
        bool valid;
    };
    // The February rows cover the leap year rule: 2024 divides by 4, 2100 by 100 but not by 400,
    // and 2000 by 400. The others go just past a limit, such as hour 24, minute 60 or 31 April,
    // and the last row sits on the upper limits.
    const Case cases[] = {
        {"29", "2", "2024", "7", "0", true},   {"29", "2", "2023", "7", "0", false},
        {"29", "2", "2100", "7", "0", false},  {"29", "2", "2000", "7", "0", true},
        {"0", "3", "2026", "7", "0", false},   {"1", "0", "2026", "7", "0", false},
        {"1", "13", "2026", "7", "0", false},  {"1", "1", "2026", "24", "0", false},
        {"1", "1", "2026", "23", "60", false}, {"31", "4", "2026", "0", "0", false},
        {"31", "12", "2026", "23", "59", true},
    };
    auto& common = Find<KorCommon>(kStrBasics, kStrCommon);
    common.Storage().RecordingMode = 2;
    // Day 1 is what the first refusal would fall back to, and hour and minute 0 come back in the
    // final comparison.
    common.Storage().RecordingStop = {1, 1, 2026, 0, 0};
    ASSERT_NE(Open(common), nullptr);
    const int ids[] = {11048, 11049, 11050, 11051, 11052};
    for (const Case& c : cases) {
        const char* fields[] = {c.day, c.month, c.year, c.hour, c.minute};
        // All five texts are set before any edit is left, so the check sees the complete date of
        // the row and not a mixture with the one before.
        for (int i = 0; i < 5; ++i) Ctrl<QLineEdit>(ids[i])->setText(fields[i]);
        const size_t before = boxes.Boxes().size();
        // Leaving the day edit checks the whole date: a wrong month, hour or minute is refused
        // from here as well.
        LeaveControl(Ctrl<QLineEdit>(11048));
        EXPECT_EQ(boxes.Boxes().size(), before + (c.valid ? 0 : 1)) << c.day << "." << c.month << "." << c.year;
        if (!c.valid) {
            EXPECT_EQ(boxes.Boxes().back().text, "Bitte geben Sie ein g\xFCltiges Datum ein");
            EXPECT_EQ(Ctrl<QLineEdit>(11048)->text(), "1") << "the last accepted day";
        }
        // Enters 1.1.2026 and leaves the day edit, so 1 is the last accepted day when the next row
        // starts. Without this the row after 29.2.2000 would fall back to 29.
        for (int i = 0; i < 5; ++i) Ctrl<QLineEdit>(ids[i])->setText(i == 2 ? "2026" : "1");
        LeaveControl(Ctrl<QLineEdit>(11048));
    }
    Ctrl<QLineEdit>(11048)->setText("29");
    Ctrl<QLineEdit>(11049)->setText("2");
    Ctrl<QLineEdit>(11050)->setText("2024");
    // Leaving an edit takes over that edit's own field, so each of the three has to be left. Hour
    // and minute show "1" from the loop above but were not left, and the stored date is expected
    // to keep their 0.
    for (int id : {11048, 11049, 11050}) LeaveControl(Ctrl<QLineEdit>(id));
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(common.Storage().RecordingStop, (RecordingTime{29, 2, 2024, 0, 0}));
}

TEST_F(PageTest, WorkRecordingPageOffersItsTimesAndKeepsChoices)
{
    auto& work = Find<KorWorkRecording>(kStrContinuous, kStrWork);
    ASSERT_NE(Open(work), nullptr);
    auto* combo = Ctrl<QComboBox>(11034);
    ASSERT_EQ(combo->count(), 8);
    EXPECT_EQ(combo->itemText(0), "1 min");
    EXPECT_EQ(combo->itemText(7), "1 h");
    EXPECT_EQ(combo->currentText(), "15 min");
    Ctrl<QAbstractButton>(11038)->click();
    Ctrl<QAbstractButton>(11049)->click();
    combo->setCurrentIndex(0);
    ASSERT_TRUE(PressOk());
    // The two clicked boxes are the first and last of the five modes, giving 1, 0, 0, 0, 1; the
    // three between must stay 0.
    EXPECT_EQ(work.Storage().RecordingMode, (std::array<int32_t, 5>{1, 0, 0, 0, 1}));
    // The storage takes the code of the chosen entry: "1 min" at index 0 is stored as 22, neither
    // the index nor the minutes.
    EXPECT_EQ(work.Storage().Timebase, 22);
}

namespace {

// Presses a button of the modal dialog once it runs.
void PressInModal(int buttonId, std::function<void(QWidget*)> before = {})
{
    // The call must come before the one that opens the dialog, since the timer fires only once
    // that dialog's event loop runs. The callback is captured by copy because this function has
    // returned by then.
    QTimer::singleShot(0, [buttonId, before] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        if (before) before(dialog);
        dialog->findChild<QPushButton*>(QString::number(buttonId))->click();
    });
}

}  // namespace

TEST_F(PageTest, DeviceInterfaceRunsOnItsOwnAndKeepsAnUnofferedBaudRate)
{
    auto& device = Find<KorDevConnection>(kStrBasics, kStrDeviceConnection);
    // 14400 is not among the offered rates, so the list shows no selection. OK must read that as
    // unchanged and keep the number.
    device.Storage().Baudrate = 14400;
    PressInModal(1, [](QWidget* dialog) {
        EXPECT_EQ(dialog->findChild<QComboBox*>("11048")->currentIndex(), -1);
        EXPECT_FALSE(dialog->findChild<QLineEdit*>("11053")->isEnabled()) << "direct cable";
    });
    EXPECT_EQ(device.ConfigureDeviceConnection(), 1);
    EXPECT_EQ(device.Storage().Baudrate, 14400u);
    const std::string file = tmp.File("comm.txt");
    ASSERT_EQ(device.MakeCommParams(file), 1);
    EXPECT_NE(plat::testing::TempDir::Read(file).find("Baudrate=14400\r\n"), std::string::npos);

    // Cancel changes nothing; OK takes password, modem string, rate and kind.
    PressInModal(2, [](QWidget* dialog) { dialog->findChild<QLineEdit*>("11049")->setText("1234"); });
    // The return value tells the buttons apart, 0 for Cancel and 1 for OK, and the password typed
    // before Cancel must not reach the storage.
    EXPECT_EQ(device.ConfigureDeviceConnection(), 0);
    EXPECT_EQ(device.Storage().Password, "30571946");
    PressInModal(1, [](QWidget* dialog) {
        // This radio turns the direct cable off, which enables the modem string edit 11053 and is
        // stored as DirectCableConnection 0.
        dialog->findChild<QAbstractButton*>("11052")->click();
        EXPECT_TRUE(dialog->findChild<QLineEdit*>("11053")->isEnabled());
        dialog->findChild<QLineEdit*>("11049")->setText("1234");
        dialog->findChild<QLineEdit*>("11053")->setText("ATZ^M");
        auto* rates = dialog->findChild<QComboBox*>("11048");
        rates->setCurrentIndex(rates->findText("19200"));
    });
    EXPECT_EQ(device.ConfigureDeviceConnection(), 1);
    EXPECT_EQ(device.Storage().Password, "1234");
    EXPECT_EQ(device.Storage().ModemInitString, "ATZ^M");
    EXPECT_EQ(device.Storage().Baudrate, 19200u);
    EXPECT_EQ(device.Storage().DirectCableConnection, 0);
}

TEST_F(PageTest, DeviceInterfaceRefusesALongPassword)
{
    auto& device = Find<KorDevConnection>(kStrBasics, kStrDeviceConnection);
    // OK with nine characters keeps the dialog open; cancel then ends it.
    QTimer::singleShot(0, [this] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("11049")->setText("123456789");
        dialog->findChild<QPushButton*>("1")->click();
        // Still the same active dialog, so OK was refused and did not close it.
        EXPECT_EQ(QApplication::activeModalWidget(), dialog);
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        dialog->findChild<QAbstractButton*>("11052")->click();
        EXPECT_EQ(boxes.Boxes().size(), 2u) << "a radio click checks it too";
        dialog->findChild<QPushButton*>("2")->click();
    });
    EXPECT_EQ(device.ConfigureDeviceConnection(), 0);
    // Cancel adds no third message: it ends the dialog without checking the password that is still
    // too long.
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Geben Sie nicht mehr als 8 Zeichen ein.");
    EXPECT_EQ(device.Storage().Password, "30571946");
}

// A date check that starts while the message of another is shown (its box
// takes the focus from a second edit) shows no message of its own.
TEST_F(PageTest, CommonSettingsNestedDateCheckShowsOneMessage)
{
    auto& common = Find<KorCommon>(kStrBasics, kStrCommon);
    common.Storage().RecordingMode = 2;
    ASSERT_NE(Open(common), nullptr);
    // Both edits get an impossible day by setText, which does not check, so the second is still
    // unchecked when the first one's message appears.
    Ctrl<QLineEdit>(11037)->setText("32");  // start day
    Ctrl<QLineEdit>(11048)->setText("0");   // end day
    std::vector<std::string> shown;
    // Stands in for the recorder and leaves the second edit while the first message is up, nesting
    // one check inside the other. The size test limits this to the first message, so a failure
    // cannot recurse.
    const plat::MessageBoxHandler before = plat::SetMessageBoxHandler(
        [&](const std::string& text, const std::string&, uint32_t) {
            shown.push_back(text);
            if (shown.size() == 1) LeaveControl(Ctrl<QLineEdit>(11048));
            return IDOK;
        });
    LeaveControl(Ctrl<QLineEdit>(11037));
    // The recorder is back before the last step. Leaving the end day again must add no box, as its
    // refused 0 has already been replaced by an accepted value.
    plat::SetMessageBoxHandler(before);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_NE(Ctrl<QLineEdit>(11048)->text(), "0") << "the inner check still refuses";
    LeaveControl(Ctrl<QLineEdit>(11048));
    EXPECT_TRUE(boxes.Boxes().empty());
}
