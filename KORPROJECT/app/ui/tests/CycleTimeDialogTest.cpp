/*
 * Drives DlgCycleTime through its controls without running it modally: Open sets the values and
 * calls OnInitDialog, then the tests type, click and read back. The interval is one number of
 * minutes shown as days, hours and minutes, and the tests pin how the parts add up, what OK
 * accepts and which controls are enabled. Message boxes are recorded, so a refusal shows as a box
 * count together with a result other than IDOK.
 */
#include "KORPROJECT/app/ui/dialogs/DlgCycleTime.h"
#include "KORPROJECT/app/ui/dialogs/UpDownArrows.h"
#include "KORPROJECT/app/ui/tests/DialogTestSupport.h"
#include "PLATFORM/dialogs/MessageBox.h"

#include <QCheckBox>
#include <QToolButton>

namespace korproject::testing {
namespace {

constexpr int kSerial = 2;

class CycleTimeDialogTest : public DialogTest {
protected:
    // Opens the dialog with the fields as a caller sets them.
    void Open(DlgCycleTime& dialog, unsigned interval, double ringMB)
    {
        // The values go in before OnInitDialog, since the tests read the controls right after it.
        // A failed ASSERT leaves only this helper, and the test goes on.
        dialog.SetIntervalMinutes(interval);
        dialog.m_ringBufferMB = ringMB;
        ASSERT_TRUE(dialog.OnInitDialog());
    }
    static void Arrow(const DlgCycleTime& dialog, int id, bool up)
    {
        auto* arrows = dialog.findChild<CUpDownArrows*>(QString::number(id));
        ASSERT_NE(arrows, nullptr) << id;
        (up ? arrows->UpButton() : arrows->DownButton())->click();
    }
};

TEST_F(CycleTimeDialogTest, IntervalSplitsIntoDaysHoursMinutes)
{
    DlgCycleTime dialog(kSerial);
    // 1501 is 1440 + 60 + 1, so each field shows 1 and a mixed-up factor would change the total.
    Open(dialog, 1501, 2.0);
    EXPECT_EQ(TextOf(dialog, DlgCycleTime::kIdDays), "1");
    EXPECT_EQ(TextOf(dialog, DlgCycleTime::kIdHours), "1");
    EXPECT_EQ(TextOf(dialog, DlgCycleTime::kIdMinutes), "1");
    EXPECT_EQ(dialog.GetIntervalMinutes(), 1501u);
    // A part may exceed its usual range: 75 minutes with no hours or days is a total of 75, not an
    // error.
    SetText(dialog, DlgCycleTime::kIdMinutes, "75");
    SetText(dialog, DlgCycleTime::kIdHours, "0");
    SetText(dialog, DlgCycleTime::kIdDays, "0");
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.GetIntervalMinutes(), 75u);
}

TEST_F(CycleTimeDialogTest, ArrowsChangeTheirFieldByOneWithoutBound)
{
    struct Case {
        int arrows;
        bool up;
        int edit;
        const char* shown;
        unsigned total;  // from 1 hour
    };
    // Each case starts at 0 days, 1 hour, 0 minutes. Minutes down shows -1 and totals 60 - 1 = 59,
    // without borrowing from the hours; days up totals 1440 + 60 = 1500.
    const Case cases[] = {
        {DlgCycleTime::kIdMinutesArrows, false, DlgCycleTime::kIdMinutes, "-1", 59},
        {DlgCycleTime::kIdMinutesArrows, true, DlgCycleTime::kIdMinutes, "1", 61},
        {DlgCycleTime::kIdHoursArrows, true, DlgCycleTime::kIdHours, "2", 120},
        {DlgCycleTime::kIdDaysArrows, true, DlgCycleTime::kIdDays, "1", 1500},
        {DlgCycleTime::kIdDaysArrows, false, DlgCycleTime::kIdDays, "-1", 0},
    };
    for (const Case& c : cases) {
        DlgCycleTime dialog(kSerial);
        dialog.m_startTime = COleDateTime(2026, 3, 5, 9, 7, 0);
        Open(dialog, 60, 2.0);
        // One day down takes 1440 minutes off, so the hours are raised to 24 first and the total
        // is 0. From 1 hour it would be -1380, which the unsigned total cannot hold.
        if (c.arrows == DlgCycleTime::kIdDaysArrows && !c.up) SetText(dialog, DlgCycleTime::kIdHours, "24");
        Arrow(dialog, c.arrows, c.up);
        EXPECT_EQ(TextOf(dialog, c.edit), c.shown) << c.arrows << (c.up ? " up" : " down");
        EXPECT_EQ(dialog.GetIntervalMinutes(), c.total) << c.arrows << (c.up ? " up" : " down");
    }
    // A negative part alone brings up no box while the arrows are used.
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(CycleTimeDialogTest, RingBufferOfSizeZeroOpensUntickedAndUntickingHandsBackZero)
{
    DlgCycleTime empty(kSerial);
    Open(empty, 60, 0.0);
    EXPECT_FALSE(qobject_cast<QCheckBox*>(empty.GetDlgItem(DlgCycleTime::kIdRingBuffer))->isChecked());
    EXPECT_FALSE(IsEnabled(empty, DlgCycleTime::kIdRingSize));
    EXPECT_FALSE(IsEnabled(empty, DlgCycleTime::kIdRingSizeUnit));

    DlgCycleTime ring(kSerial);
    Open(ring, 60, 2.0);
    EXPECT_TRUE(IsEnabled(ring, DlgCycleTime::kIdRingSize));
    // The box opened ticked because the size is 2.0, so this click unticks it.
    Click(ring, DlgCycleTime::kIdRingBuffer);
    EXPECT_FALSE(IsEnabled(ring, DlgCycleTime::kIdRingSize));
    // The text is set although the field is disabled; the result below must still be 0, so the
    // unticked box outweighs the typed size.
    SetText(ring, DlgCycleTime::kIdRingSize, "7.5");
    Click(ring, IDOK);
    EXPECT_EQ(ring.result(), IDOK);
    EXPECT_EQ(ring.m_ringBufferMB, 0.0);
}

TEST_F(CycleTimeDialogTest, ProfibusDpLeavesOnlyTheRingBufferEditable)
{
    // Type 0 and the serial type are the counter-check: their time controls stay enabled, while
    // the ring buffer controls are enabled for all three.
    for (int type : {DlgCycleTime::kProfibusDp, 0, kSerial}) {
        DlgCycleTime dialog(type);
        Open(dialog, 60, 2.0);
        const bool cycle = type != DlgCycleTime::kProfibusDp;
        for (int id : {DlgCycleTime::kIdStartTime, DlgCycleTime::kIdMinutes, DlgCycleTime::kIdHours,
                       DlgCycleTime::kIdDays, DlgCycleTime::kIdMinutesArrows, DlgCycleTime::kIdHoursArrows,
                       DlgCycleTime::kIdDaysArrows})
            EXPECT_EQ(IsEnabled(dialog, id), cycle) << "type " << type << " control " << id;
        EXPECT_TRUE(IsEnabled(dialog, DlgCycleTime::kIdRingBuffer));
        EXPECT_TRUE(IsEnabled(dialog, DlgCycleTime::kIdRingSize));
    }
}

// The device keeps both unsigned: a negative total or size is refused and the
// dialog stays open; negative parts of a total that is not negative are fine.
TEST_F(CycleTimeDialogTest, OkRefusesNegativeTotalOrRingSize)
{
    struct Case {
        const char *minutes, *hours, *days, *size;
        bool accepted;
    };
    // In minutes, the first two totals are -1 and -60 and are refused. -30 + 60 = 30 and -1440 +
    // 1440 = 0 pass, so zero is still a valid total, as is a ring size of 0.
    const Case cases[] = {
        {"-1", "0", "0", "2", false},
        {"0", "-1", "0", "2", false},
        {"-30", "1", "0", "2", true},
        {"0", "-24", "1", "2", true},
        {"0", "1", "0", "-0.5", false},
        {"0", "1", "0", "0", true},
    };
    for (const Case& c : cases) {
        // A recorder for each case starts the count at zero, so one refusal has to give exactly
        // one box.
        plat::testing::MessageBoxRecorder boxes;
        DlgCycleTime dialog(kSerial);
        Open(dialog, 60, 2.0);
        SetText(dialog, DlgCycleTime::kIdMinutes, c.minutes);
        SetText(dialog, DlgCycleTime::kIdHours, c.hours);
        SetText(dialog, DlgCycleTime::kIdDays, c.days);
        SetText(dialog, DlgCycleTime::kIdRingSize, c.size);
        Click(dialog, IDOK);
        const std::string fields = std::string(c.minutes) + "/" + c.hours + "/" + c.days + " " + c.size;
        EXPECT_EQ(dialog.result() == IDOK, c.accepted) << fields;
        EXPECT_EQ(boxes.Boxes().size(), c.accepted ? 0u : 1u) << fields;
    }
}

TEST_F(CycleTimeDialogTest, StartTimeRoundTripsAndBadTextIsRefused)
{
    DlgCycleTime dialog(kSerial);
    dialog.m_startTime = COleDateTime(2026, 3, 5, 9, 7, 0);
    Open(dialog, 60, 2.0);
    // OK with nothing edited must hand back the same start time, so showing and reading the field
    // loses nothing.
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.m_startTime, COleDateTime(2026, 3, 5, 9, 7, 0));

    DlgCycleTime bad(kSerial);
    Open(bad, 60, 2.0);
    // Text that is no time has to keep the dialog from ending with IDOK and bring up a single box.
    SetText(bad, DlgCycleTime::kIdStartTime, "morgen");
    Click(bad, IDOK);
    EXPECT_NE(bad.result(), IDOK);
    EXPECT_EQ(m_boxes.Boxes().size(), 1u);
}

}  // namespace
}  // namespace korproject::testing
