/*
 * Opens recording pages through the PageTest fixture and checks what they show and what OK writes
 * back. Each test finds a component, sets what the page depends on (such as the network's NetMode)
 * directly in Storage(), and then opens the page. Controls are reached by numeric id, and real
 * clicks drive them. PressCancel ends a page that was just looked at, while PressOk comes before
 * the checks of the component's Storage().
 */
#include "Lib/components/KorContinuousRecording.h"
#include "Lib/components/KorPrConnection.h"
#include "Lib/ui/tests/PageFixture.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

using namespace korqdev;
using pagetest::PageTest;

namespace {

// Indexed by row - 1. The ids do not ascend: row 3 is 11086 and row 4, the sum, is 11081, so a
// row's id cannot be computed from the first one.
constexpr int kGroupIds[] = {11079, 11080, 11086, 11081};
constexpr int kMinMaxIds[] = {11041, 11042, 11044, 11047};

// Id of the check box for a harmonic order from 1 to 40. The ids skip 11140, which belongs to the
// "ungerade" button: order 16 gives 11139, order 17 gives 11141 and order 40 gives 11164.
int CheckId(int order)
{
    return order <= 16 ? 11123 + order : 11124 + order;
}

}  // namespace

// Rows and captions by type and net mode.
TEST_F(PageTest, ContinuousRowsAndCaptions)
{
    struct Case {
        uint32_t name;
        int netMode;
        // Each digit names a shown row, so "13" means rows 1 and 3 are shown while 2 and 4 must be
        // hidden.
        const char* rows;  // the shown rows, "" none
        std::vector<const char*> captions;  // of the shown rows
        bool note;
    };
    const Case cases[] = {
        {kStrVoltage, 1, "123", {"Spannung L1-L2", "Spannung L2-L3", "Spannung L3-L1"}, false},
        {kStrVoltage, 3, "123", {"Spannung L1-N", "Spannung L2-N", "Spannung L3-N"}, false},
        {kStrVoltage, 0, "1", {"Spannung L1-N"}, false},
        {kStrCurrent, 1, "13", {"Strom L1", "Strom L3"}, false},
        {kStrCurrent, 3, "123", {"Strom L1", "Strom L2", "Strom L3"}, false},
        {kStrFrequency, 3, "1", {"Frequenz"}, false},
        {kStrActivePower, 1, "4", {"Wirkleistung Summe"}, false},
        {kStrActivePower, 0, "1", {"Wirkleistung L1"}, false},
        {kStrPowerFactor, 3, "1234", {"Leistungsfaktor L1", "Leistungsfaktor L2", "Leistungsfaktor L3", "Leistungsfaktor Summe"}, false},
        {kStrSymmetry, 1, "", {}, true},
        {kStrSymmetry, 0, "", {}, true},
        {kStrSymmetry, 3, "12", {"Symmetrie Spannung", "Symmetrie Strom"}, false},
        {kStrFlickerShort, 1, "123", {"Flicker Kurzzeit L1-L2", "Flicker Kurzzeit L2-L3", "Flicker Kurzzeit L3-L1"}, false},
        {kStrFlickerLong, 3, "123", {"Flicker Langzeit L1-N", "Flicker Langzeit L2-N", "Flicker Langzeit L3-N"}, false},
        {kStrHarmonicVoltage, 1, "123", {"Oberschwingungsspannung L1-L2", "Oberschwingungsspannung L2-L3", "Oberschwingungsspannung L3-L1"}, false},
        {kStrHarmonicCurrent, 1, "13", {"Oberschwingungsstrom L1", "Oberschwingungsstrom L3"}, false},
        {kStrThd, 0, "1", {"THD Spannung L1-N"}, false},
    };
    auto& network = Find<KorPrConnection>(kStrBasics, kStrNetwork);
    for (const Case& c : cases) {
        // Must be set before Open, since the rows and captions expected below depend on it.
        network.Storage().NetMode = c.netMode;
        auto& component = Find<KorContinuousRecording>(kStrContinuous, c.name);
        ASSERT_NE(Open(component), nullptr) << c.name;
        const std::string what = std::to_string(c.name) + " net mode " + std::to_string(c.netMode);
        // Counts shown rows, not row positions: for "13", row 3 is compared with captions[1].
        size_t caption = 0;
        for (int r = 0; r < 4; ++r) {
            const bool shown = std::string(c.rows).find(char('1' + r)) != std::string::npos;
            auto* group = Ctrl<QGroupBox>(kGroupIds[r]);
            EXPECT_EQ(!group->isHidden(), shown) << what << " row " << r + 1;
            EXPECT_EQ(!Ctrl<QWidget>(11023 + r)->isHidden(), shown) << what;
            // The bound keeps a row shown beyond the listed captions from reading past the vector.
            if (shown && caption < c.captions.size()) {
                EXPECT_EQ(group->title(), plat::Cp1252ToQString(c.captions[caption++])) << what;
            }
        }
        // Fails when a case lists more captions than it has shown rows, which the loop alone would
        // let pass.
        EXPECT_EQ(caption, c.captions.size()) << what;
        EXPECT_EQ(!Ctrl<QWidget>(11056)->isHidden(), c.note) << what;
        const bool harmonic = c.name == kStrHarmonicVoltage || c.name == kStrHarmonicCurrent;
        EXPECT_EQ(!Ctrl<QWidget>(11168)->isHidden(), harmonic) << what;
        const bool flicker = c.name == kStrFlickerShort || c.name == kStrFlickerLong;
        // Flicker pages hide the time base list; the other types show it.
        EXPECT_EQ(Ctrl<QWidget>(11034)->isHidden(), flicker) << what;
        // The min/max control is checked just where row 1 is shown; cases such as "4" or "" skip
        // it.
        if (std::string(c.rows).find('1') != std::string::npos) {
            EXPECT_EQ(Ctrl<QWidget>(kMinMaxIds[0])->isHidden(), flicker) << what;
        }
        EXPECT_EQ(Frame()->GetCurrentHelpId(), 0x20BD2u);
        PressCancel();
    }
}

TEST_F(PageTest, ContinuousHarmonicSelection)
{
    auto& component = Find<KorContinuousRecording>(kStrContinuous, kStrHarmonicCurrent);
    ASSERT_NE(Open(component), nullptr);
    // Selects the even orders; one even and one odd order near the end of the range stand as
    // samples here, and the stored array is compared in full after OK.
    Ctrl<QPushButton>(11167)->click();  // "geraden"
    EXPECT_TRUE(Ctrl<QCheckBox>(CheckId(40))->isChecked());
    EXPECT_FALSE(Ctrl<QCheckBox>(CheckId(39))->isChecked());
    // A click toggles, so this adds order 3 because the even selection left it off.
    Ctrl<QCheckBox>(CheckId(3))->click();
    ASSERT_TRUE(PressOk());
    std::vector<int> selected;
    // Harmonics is indexed by order - 1, so Harmonics[2] holds order 3.
    for (int k = 0; k < 40; ++k)
        if (component.Storage().Harmonics[k]) selected.push_back(k + 1);
    // Kept ascending to match the scan above: 2, 3, 4, 6, 8 and so on up to 40, 21 orders in all.
    std::vector<int> expected = {2, 3};
    for (int order = 4; order <= 40; order += 2) expected.push_back(order);
    EXPECT_EQ(selected, expected);

    // Opening again shows that the page takes its check marks from what OK stored.
    ASSERT_NE(Open(component), nullptr);
    EXPECT_TRUE(Ctrl<QCheckBox>(CheckId(3))->isChecked());
    // Replaces the selection instead of adding to it: order 1 comes on and order 2, stored before,
    // goes off.
    Ctrl<QPushButton>(11140)->click();  // "ungerade"
    EXPECT_TRUE(Ctrl<QCheckBox>(CheckId(1))->isChecked());
    EXPECT_FALSE(Ctrl<QCheckBox>(CheckId(2))->isChecked());
    Ctrl<QPushButton>(11165)->click();  // "alle"
    EXPECT_TRUE(Ctrl<QCheckBox>(CheckId(2))->isChecked());
    // Comes right after "alle", so the 40 zeros expected below have to come from clearing a full
    // selection.
    Ctrl<QPushButton>(11166)->click();  // "keine"
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(component.Storage().Harmonics, (std::array<int32_t, 40>{}));
}

TEST_F(PageTest, ContinuousModesTimesAndFlicker)
{
    auto& network = Find<KorPrConnection>(kStrBasics, kStrNetwork);
    // The list of time bases has to be the same for both Frequency settings.
    for (int frequency : {1, 2}) {
        network.Storage().Frequency = frequency;
        ASSERT_NE(Open(Find<KorContinuousRecording>(kStrContinuous, kStrVoltage)), nullptr);
        auto* combo = Ctrl<QComboBox>(11034);
        ASSERT_EQ(combo->count(), 15) << frequency;
        EXPECT_EQ(combo->itemText(0), "1 s");
        EXPECT_EQ(combo->itemText(14), "1 h");
        PressCancel();
    }

    auto& voltage = Find<KorContinuousRecording>(kStrContinuous, kStrVoltage);
    ASSERT_NE(Open(voltage), nullptr);
    Ctrl<QAbstractButton>(11041)->click();  // row 1 with min/max
    Ctrl<QAbstractButton>(11043)->click();  // row 3 on
    Ctrl<QComboBox>(11034)->setCurrentIndex(Ctrl<QComboBox>(11034)->findText("10 min"));
    ASSERT_TRUE(PressOk());
    // RecordingMode is indexed by row - 1. A row switched on stores 1, and one with min/max stores
    // 2.
    EXPECT_EQ(voltage.Storage().RecordingMode[0], 2);
    EXPECT_EQ(voltage.Storage().RecordingMode[2], 1);
    // A code of its own and not the list position, as the 15 entries have indexes 0 to 14.
    EXPECT_EQ(voltage.Storage().Timebase, 26);

    // Flicker keeps its fixed time base, which the list does not offer.
    auto& flicker = Find<KorContinuousRecording>(kStrContinuous, kStrFlickerLong);
    // Read before the page opens, so that the last check compares with the value from before OK.
    const int32_t timebase = flicker.Storage().Timebase;
    ASSERT_NE(Open(flicker), nullptr);
    // With no entry selected, OK has to leave the stored time base alone rather than take one from
    // the list.
    EXPECT_EQ(Ctrl<QComboBox>(11034)->currentIndex(), -1);
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(flicker.Storage().Timebase, timebase);
}
