/*
 * Opens the disturbance recording pages through PageTest and checks their rows, the thresholds
 * editor and the stored results. Switching on a row, or a harmonic order, asks the editor that was
 * set with SetThresholdsEditor; EditorStub takes that place, records each request and gives a
 * prepared answer. The tests set Storage() or the stub before they click, and count the recorded
 * requests to show when the editor was opened. PressOk comes before the checks of stored values.
 */
#include "Lib/components/DistHarmonic.h"
#include "Lib/components/KorDistortionRecording.h"
#include "Lib/components/KorPrConnection.h"
#include "Lib/ui/tests/PageFixture.h"
#include "Lib/ui/thresholds/ThresholdsDialog.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

using namespace korqdev;
using pagetest::PageTest;

namespace {

// Both arrays are indexed by row - 1, so entry p of each belongs to the same row. The label ids do
// not ascend: row 3 is 11086 and the sum row 11081.
constexpr int kCheckIds[] = {11057, 11058, 11059, 11060};
constexpr int kLabelIds[] = {11079, 11080, 11086, 11081};

// Id of the check box for a harmonic order from 1 to 40, with 11140 left out: order 5 gives 11128,
// order 16 gives 11139 and order 17 gives 11141.
int HarmonicId(int order)
{
    return order <= 16 ? 11123 + order : 11124 + order;
}

// The thresholds editor of the tests: keeps what it was given and answers
// OK with the texts and factors of `answer`, or cancels without one.
class EditorStub {
public:
    // The callback holds this object's address, so the destructor must replace it before the stub
    // is gone.
    EditorStub()
    {
        SetThresholdsEditor([this](ThresholdsProcedure& procedure) {
            // Copied before the answer is written in, so `seen` holds what the page asked with and
            // not the reply.
            seen.push_back(procedure);
            if (!ok) return 0;
            // Slots beyond the given texts keep the values the page passed in. There must not be
            // more texts than the procedure has values.
            for (size_t i = 0; i < texts.size(); ++i) procedure.values[i] = texts[i];
            for (size_t i = 0; i < factors.size(); ++i) procedure.factors[i] = factors[i];
            return 1;
        });
    }
    ~EditorStub() { SetThresholdsEditor({}); }

    bool ok = true;
    std::vector<std::string> texts;
    std::vector<double> factors;
    std::vector<ThresholdsProcedure> seen;
};

}  // namespace

TEST_F(PageTest, DisturbanceRowsAndLabels)
{
    struct Case {
        uint32_t name;
        int netMode;
        const char* rows;  // shown positions 1-3 and 4 for the sum
        // Listed in the order of the shown rows: for "13", row 3 is compared with labels[1].
        std::vector<const char*> labels;  // of the shown rows
        bool note;
        uint32_t helpId;
    };
    const Case cases[] = {
        {kStrVoltage, 1, "123", {"Spannung L1-L2", "Spannung L2-L3", "Spannung L3-L1"}, false, 0x20BD6},
        {kStrVoltage, 3, "123", {"Spannung L1-N", "Spannung L2-N", "Spannung L3-N"}, false, 0x20BD6},
        {kStrVoltage, 0, "1", {"Spannung L1-N"}, false, 0x20BD6},
        {kStrCurrent, 1, "13", {"Strom L1", "Strom L3"}, false, 0x20BD6},
        {kStrFrequency, 3, "1", {"Frequenz"}, false, 0x20BD6},
        {kStrActivePower, 1, "4", {"Wirkleistung Summe"}, false, 0x20BD6},
        {kStrActivePower, 3, "1234", {"Wirkleistung L1", "Wirkleistung L2", "Wirkleistung L3", "Wirkleistung Summe"}, false, 0x20BD6},
        {kStrPowerFactor, 0, "1", {"Leistungsfaktor L1"}, false, 0x20BD6},
        {kStrSymmetry, 1, "", {}, true, 0x20BD6},
        {kStrSymmetry, 3, "12", {"Symmetrie Spannung", "Symmetrie Strom"}, false, 0x20BD6},
        {kStrHarmonicVoltage, 1, "123", {"Oberschwingungsspannung L1-L2", "Oberschwingungsspannung L2-L3", "Oberschwingungsspannung L3-L1"}, false, 0x20BD8},
        {kStrHarmonicCurrent, 1, "13", {"Oberschwingungsstrom L1", "Oberschwingungsstrom L3"}, false, 0x20BD8},
        {kStrThd, 3, "123", {"THD Spannung L1-N", "THD Spannung L2-N", "THD Spannung L3-N"}, false, 0x20BD6},
    };
    auto& network = Find<KorPrConnection>(kStrBasics, kStrNetwork);
    for (const Case& c : cases) {
        // Set before the page opens, since the expected rows and labels depend on it.
        network.Storage().NetMode = c.netMode;
        ASSERT_NE(Open(Find<KorDistortionRecording>(kStrEvent, c.name)), nullptr) << c.name;
        const std::string what = std::to_string(c.name) + " net mode " + std::to_string(c.netMode);
        size_t label = 0;
        for (int p = 0; p < 4; ++p) {
            const bool shown = std::string(c.rows).find(char('1' + p)) != std::string::npos;
            EXPECT_EQ(!Ctrl<QWidget>(kCheckIds[p])->isHidden(), shown) << what << " row " << p + 1;
            EXPECT_EQ(!Ctrl<QWidget>(kLabelIds[p])->isHidden(), shown) << what << " row " << p + 1;
            if (shown && label < c.labels.size()) {
                EXPECT_EQ(Ctrl<QLabel>(kLabelIds[p])->text(), plat::Cp1252ToQString(c.labels[label++])) << what;
            }
        }
        // Catches a case that lists more labels than it has shown rows.
        EXPECT_EQ(label, c.labels.size()) << what;
        EXPECT_EQ(!Ctrl<QWidget>(11056)->isHidden(), c.note) << what;
        const bool harmonic = c.name == kStrHarmonicVoltage || c.name == kStrHarmonicCurrent;
        EXPECT_EQ(!Ctrl<QWidget>(11168)->isHidden(), harmonic) << what;
        EXPECT_EQ(Frame()->GetCurrentHelpId(), c.helpId) << what;
        PressCancel();
    }
}

TEST_F(PageTest, DisturbanceThresholdsEditorOkAndCancel)
{
    EditorStub editor;
    auto& voltage = Find<KorDistortionRecording>(kStrEvent, kStrVoltage);
    // A copy, so that it still holds the old thresholds after OK has changed the storage.
    const auto defaults = voltage.Storage().TriggerValue;
    ASSERT_NE(Open(voltage), nullptr);
    auto* l1 = Ctrl<QCheckBox>(11057);
    // The clicks below toggle, so their meaning depends on the row being on at the start.
    ASSERT_TRUE(l1->isChecked());
    l1->click();  // off: no editor
    EXPECT_TRUE(editor.seen.empty());

    // On and cancelled: the row is off again, its thresholds as they were.
    editor.ok = false;
    l1->click();
    ASSERT_EQ(editor.seen.size(), 1u);
    EXPECT_FALSE(l1->isChecked());
    // Refers into `seen`, so it must not be used after the next request, which may move the
    // vector's elements.
    const ThresholdsProcedure& asked = editor.seen[0];
    EXPECT_EQ(asked.quantity, 16);
    EXPECT_EQ(asked.location, "Spannung L1-N");
    EXPECT_EQ(asked.showRows3To5, 1);
    EXPECT_EQ(asked.values[0], "207");
    EXPECT_EQ(asked.values[4], "2.3");

    // OK: 20 kV is kept as 20000 V, "1,5" kV as 1500 V.
    editor.ok = true;
    editor.texts = {"20", "1,5"};
    editor.factors = {1000, 1000};
    l1->click();
    EXPECT_TRUE(l1->isChecked());
    ASSERT_TRUE(PressOk());
    const auto& stored = voltage.Storage();
    EXPECT_EQ(stored.RecordingMode[0], 1);
    EXPECT_EQ(stored.TriggerValue[0][0], 20000);
    EXPECT_EQ(stored.TriggerValue[0][1], 1500);
    // The stub answered just two texts, so the third threshold comes back as it was.
    EXPECT_EQ(stored.TriggerValue[0][2], defaults[0][2]);
    EXPECT_EQ(stored.UnitFactor[0][0], 1000);

    // Shown again in its unit.
    ASSERT_NE(Open(voltage), nullptr);
    // The stored row is on: the first click switches it off without the editor, the second
    // switches it on and makes the third request.
    Ctrl<QCheckBox>(11057)->click();
    Ctrl<QCheckBox>(11057)->click();
    ASSERT_EQ(editor.seen.size(), 3u);
    // Stored values are divided by their factor for display: 20000 / 1000 gives "20", and 1500 /
    // 1000 gives "1.5", with a point although a comma was typed.
    EXPECT_EQ(editor.seen[2].values[0], "20");
    EXPECT_EQ(editor.seen[2].values[1], "1.5");
    EXPECT_EQ(editor.seen[2].factors[0], 1000);
}

TEST_F(PageTest, DisturbanceSumRowMaxima)
{
    EditorStub editor;
    editor.ok = false;
    for (uint32_t name : {kStrActivePower, kStrPowerFactor}) {
        auto& component = Find<KorDistortionRecording>(kStrEvent, name);
        std::string unit;
        double minimum = 0, maximum = 0;
        // The component's own range is the measure for the limits that the editor is given.
        component.GetRange(unit, minimum, maximum);
        ASSERT_NE(Open(component), nullptr);
        // Starts from a row that is off, so that the next click is the one that opens the editor.
        if (Ctrl<QCheckBox>(11057)->isChecked()) Ctrl<QCheckBox>(11057)->click();
        Ctrl<QCheckBox>(11057)->click();
        Ctrl<QCheckBox>(11060)->click();
        ASSERT_EQ(editor.seen.size(), 2u);
        EXPECT_EQ(editor.seen[0].maximum, maximum);
        // The sum of three phases' power may reach three times the limit of one; a power factor
        // sum keeps the single limit.
        EXPECT_EQ(editor.seen[1].maximum, name == kStrPowerFactor ? maximum : 3 * maximum) << name;
        EXPECT_EQ(editor.seen[1].minimum, minimum);
        EXPECT_EQ(editor.seen[1].showRows3To5, 0);
        // Each pass expects exactly two requests, so the first name's must go before the second is
        // tried.
        editor.seen.clear();
        PressCancel();
    }
}

TEST_F(PageTest, DisturbanceHarmonics)
{
    EditorStub editor;
    // With this net mode the harmonic current page shows rows 1 and 3, the two clicked below.
    Find<KorPrConnection>(kStrBasics, kStrNetwork).Storage().NetMode = 1;
    auto& current = Find<KorDistortionRecording>(kStrEvent, kStrHarmonicCurrent);
    // Just row 1 is on, which enables the orders and lets a single click later switch the last row
    // off.
    current.Storage().RecordingMode = {1, 0, 0, 0};
    ASSERT_NE(Open(current), nullptr);
    EXPECT_TRUE(Ctrl<QWidget>(HarmonicId(5))->isEnabled());

    editor.texts = {"2,5", "3"};
    editor.factors = {1, 1};
    Ctrl<QCheckBox>(HarmonicId(5))->click();
    // Applies from the next click on: order 5 is accepted, order 1 is cancelled and goes off
    // again.
    editor.ok = false;
    Ctrl<QCheckBox>(HarmonicId(1))->click();
    ASSERT_EQ(editor.seen.size(), 2u);
    EXPECT_EQ(editor.seen[0].location, "5. Harmonische");
    EXPECT_EQ(editor.seen[0].showRows3To5, 0);
    EXPECT_EQ(editor.seen[1].location, "Grundschwingung");
    EXPECT_TRUE(Ctrl<QCheckBox>(HarmonicId(5))->isChecked());
    EXPECT_FALSE(Ctrl<QCheckBox>(HarmonicId(1))->isChecked());

    // Rows of harmonics open no editor; both rows off disable the orders.
    Ctrl<QCheckBox>(11057)->click();
    EXPECT_EQ(editor.seen.size(), 2u);
    EXPECT_FALSE(Ctrl<QWidget>(HarmonicId(5))->isEnabled());
    Ctrl<QCheckBox>(11059)->click();
    EXPECT_TRUE(Ctrl<QWidget>(HarmonicId(5))->isEnabled());
    ASSERT_TRUE(PressOk());
    const auto& harmonics = current.Harmonics()->Storage();
    // Indexed by order - 1: entry 4 is the accepted order 5, and entry 0 the cancelled
    // fundamental.
    EXPECT_EQ(harmonics.HarmonicSelection[4], 1);
    EXPECT_EQ(harmonics.HarmonicSelection[0], 0);
    // "2,5" with factor 1 is stored as 2.5.
    EXPECT_EQ(harmonics.HarmonicValue[4][0], 2.5);
    EXPECT_EQ(harmonics.HarmonicValue[4][1], 3);
    // Row 1 was switched off and row 3 on, which leaves a 1 at index 2.
    EXPECT_EQ(current.Storage().RecordingMode, (std::array<int32_t, 4>{0, 0, 1, 0}));
}

// A parameter file without factors keeps its thresholds through the page.
TEST_F(PageTest, DisturbanceWithoutUnitFactorsSavesThresholdsUnchanged)
{
    auto& voltage = Find<KorDistortionRecording>(kStrEvent, kStrVoltage);
    // Sets the factors to zero, so a page that used them as they are would divide or multiply by
    // 0.
    voltage.Storage().UnitFactor = {};
    auto& harmonics = *Find<KorDistortionRecording>(kStrEvent, kStrHarmonicVoltage).Harmonics();
    harmonics.Storage().HarmonicUnitFactor = {};
    // Taken after the factors are cleared, so any difference later comes from the pages and OK.
    const std::string before = Exported();
    ASSERT_NE(Open(voltage), nullptr);
    ASSERT_NE(Open(Find<KorDistortionRecording>(kStrEvent, kStrHarmonicVoltage)), nullptr);
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(Exported(), before);

    // Edited, the thresholds are read in base units (factor 1).
    EditorStub editor;
    editor.factors = {1};
    editor.texts = {"210"};
    ASSERT_NE(Open(voltage), nullptr);
    Ctrl<QCheckBox>(11057)->click();
    Ctrl<QCheckBox>(11057)->click();
    ASSERT_EQ(editor.seen.size(), 1u);
    // The stored 207 is shown unscaled and offered with factor 1 in place of the stored 0.
    EXPECT_EQ(editor.seen[0].values[0], "207");
    EXPECT_EQ(editor.seen[0].factors[0], 1);
    ASSERT_TRUE(PressOk());
    EXPECT_EQ(voltage.Storage().TriggerValue[0][0], 210);
}
