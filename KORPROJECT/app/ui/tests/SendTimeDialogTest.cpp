/*
 * Drives CSendTimeDlg as a user would, but against a clock the tests set themselves. Edits are
 * filled by SetText, leaving one is played by LoseFocus and buttons by Click, after which the
 * tests read the edits, the result code, the dialog's members and the message boxes shown. The
 * clock must be set before OnInitDialog, which fills the edits from it. Typing alone checks
 * nothing here: a check comes with losing focus, with a button or with a direct call of
 * IsDateValid.
 */
#include "KORPROJECT/app/ui/dialogs/CSendTimeDlg.h"
#include "KORPROJECT/app/ui/tests/DialogTestSupport.h"
#include "PLATFORM/dialogs/MessageBox.h"

#include <QTest>
#include <QTimer>

namespace korproject::testing {
namespace {

class SendTimeDialogTest : public DialogTest {
protected:
    SendTimeDialogTest()
    {
        // The expected texts below all derive from this moment, 5 March 2026 09:07:42.
        SetNow(LocalSeconds(2026, 3, 5, 9, 7, 42));
        m_dialog.OnInitDialog();
    }
    CSendTimeDlg m_dialog;
};

TEST_F(SendTimeDialogTest, OpensWithThePcTimeWithoutLeadingZeros)
{
    EXPECT_EQ(TextOf(m_dialog, CSendTimeDlg::kIdDay), "5");
    EXPECT_EQ(TextOf(m_dialog, CSendTimeDlg::kIdMonth), "3");
    EXPECT_EQ(TextOf(m_dialog, CSendTimeDlg::kIdYear), "2026");
    EXPECT_EQ(TextOf(m_dialog, CSendTimeDlg::kIdHour), "9");
    EXPECT_EQ(TextOf(m_dialog, CSendTimeDlg::kIdMinute), "7");
    // The same moment is padded to two digits here, while the edits show plain 5, 3, 9 and 7.
    EXPECT_EQ(TextOf(m_dialog, CSendTimeDlg::kIdClock), "05.03.2026 09:07:42");
}

TEST_F(SendTimeDialogTest, ClockTicksTwiceASecond)
{
    // Only the clock moves on by a second; the label can follow only through the dialog's own
    // timer.
    SetNow(LocalSeconds(2026, 3, 5, 9, 7, 43));
    const QTimer* clock = m_dialog.findChild<QTimer*>();
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(clock->isActive());
    EXPECT_EQ(clock->interval(), 500);
    // qWaitFor runs the event loop, without which the timer could not fire. The 10 s are an upper
    // limit; the wait ends as soon as the text matches.
    EXPECT_TRUE(QTest::qWaitFor([&] { return TextOf(m_dialog, CSendTimeDlg::kIdClock) == "05.03.2026 09:07:43"; },
                                10'000));
}

TEST_F(SendTimeDialogTest, FieldLeavingItsEditIsCheckedAndARefusalRestoresIt)
{
    struct Case {
        int id;
        const char* text;
        bool valid;
    };
    // Each case changes one field of 5.3.2026. Day 31 passes because March has 31 days, and month
    // 4 because 5 April exists. The outcomes fit reading leading digits and taking 0 if there are
    // none: "7x" is day 7, and "ab" is a good hour or minute but no day or year.
    const Case cases[] = {
        {CSendTimeDlg::kIdHour, "24", false},   {CSendTimeDlg::kIdMinute, "60", false},
        {CSendTimeDlg::kIdMonth, "13", false},  {CSendTimeDlg::kIdMonth, "0", false},
        {CSendTimeDlg::kIdMonth, "4", true},    {CSendTimeDlg::kIdDay, "31", true},
        {CSendTimeDlg::kIdDay, "7x", true},     {CSendTimeDlg::kIdDay, "ab", false},
        {CSendTimeDlg::kIdHour, "ab", true},    {CSendTimeDlg::kIdMinute, "ab", true},
        // The device clock carries 1980-2079 only.
        {CSendTimeDlg::kIdYear, "ab", false},   {CSendTimeDlg::kIdYear, "5", false},
        {CSendTimeDlg::kIdYear, "2079", true},  {CSendTimeDlg::kIdYear, "2080", false},
    };
    for (const Case& c : cases) {
        // A recorder and a dialog per case keep one case's box or restored text out of the next.
        plat::testing::MessageBoxRecorder boxes;
        CSendTimeDlg dialog;
        dialog.OnInitDialog();
        const QString before = TextOf(dialog, c.id);
        SetText(dialog, c.id, c.text);
        LoseFocus(dialog, c.id);
        // An accepted text stays as typed, so "7x" is not tidied to "7"; a refused one gives way
        // to the text from before the edit.
        EXPECT_EQ(TextOf(dialog, c.id), c.valid ? QString(c.text) : before) << c.id << " " << c.text;
        EXPECT_EQ(boxes.Boxes().size(), c.valid ? 0u : 1u) << c.id << " " << c.text;
        // A failed EXPECT does not end the test, so the first box is read only if there is one.
        if (!boxes.Boxes().empty()) {
            EXPECT_EQ(boxes.Boxes()[0].text, "Bitte geben Sie ein g\xFCltiges Datum ein!");
        }
    }
}

TEST_F(SendTimeDialogTest, LeapDaysFollowTheGregorianRule)
{
    // No edit loses focus here, so the passing state 29.2.2026, which is no date, raises no
    // message.
    SetText(m_dialog, CSendTimeDlg::kIdMonth, "2");
    SetText(m_dialog, CSendTimeDlg::kIdDay, "29");
    // 2024 is divisible by 4, and 2000 by 100 but also by 400, so both have a 29 February; 2023
    // has none.
    for (const char* year : {"2024", "2000"}) {
        SetText(m_dialog, CSendTimeDlg::kIdYear, year);
        EXPECT_TRUE(m_dialog.IsDateValid()) << year;
    }
    SetText(m_dialog, CSendTimeDlg::kIdYear, "2023");
    EXPECT_FALSE(m_dialog.IsDateValid());
}

// A refusal's message box takes the focus from the edit clicked into, which
// is checked too: one message, not two.
TEST_F(SendTimeDialogTest, RefusalWhileAnotherEditLosesFocusShowsOneMessage)
{
    SetText(m_dialog, CSendTimeDlg::kIdHour, "25");
    SetText(m_dialog, CSendTimeDlg::kIdMinute, "61");
    int boxes = 0;
    const plat::MessageBoxHandler before =
        plat::SetMessageBoxHandler([&](const std::string&, const std::string&, uint32_t) {
            ++boxes;
            // This runs inside the hour's check, so the minute's check is nested in it and must
            // not open a box of its own.
            LoseFocus(m_dialog, CSendTimeDlg::kIdMinute);
            return IDOK;
        });
    LoseFocus(m_dialog, CSendTimeDlg::kIdHour);
    // The handler refers to locals of this test, so the previous one is put back before they go.
    plat::SetMessageBoxHandler(before);
    EXPECT_EQ(boxes, 1);
    // Both edits are restored, though only the hour's refusal was reported.
    EXPECT_EQ(TextOf(m_dialog, CSendTimeDlg::kIdHour), "9");
    EXPECT_EQ(TextOf(m_dialog, CSendTimeDlg::kIdMinute), "7");
    EXPECT_EQ(m_dialog.m_checkDepth, 0);
}

TEST_F(SendTimeDialogTest, ButtonsTellWhatToSend)
{
    SetText(m_dialog, CSendTimeDlg::kIdHour, "23");
    LoseFocus(m_dialog, CSendTimeDlg::kIdHour);
    Click(m_dialog, IDOK);
    EXPECT_EQ(m_dialog.result(), IDOK);
    // OK closes without asking for a send, yet the typed hour still reaches m_strHour.
    EXPECT_EQ(m_dialog.m_bSend, 0);
    EXPECT_EQ(m_dialog.m_strHour, "23");

    CSendTimeDlg pc;
    pc.OnInitDialog();
    Click(pc, CSendTimeDlg::kIdSendPcTime);
    EXPECT_EQ(pc.result(), CSendTimeDlg::kIdSendPcTime);
    // m_bSend is 1 for both send buttons; the result code, which is the button's id, tells PC time
    // from manual time.
    EXPECT_EQ(pc.m_bSend, 1);

    CSendTimeDlg manual;
    manual.OnInitDialog();
    // The year's edit never loses focus, so the click itself has to take over the typed text.
    SetText(manual, CSendTimeDlg::kIdYear, "2030");
    Click(manual, CSendTimeDlg::kIdSendManualTime);
    EXPECT_EQ(manual.result(), CSendTimeDlg::kIdSendManualTime);
    EXPECT_EQ(manual.m_bSend, 1);
    EXPECT_EQ(manual.m_strYear, "2030");
    EXPECT_EQ(manual.m_strDay, "5");
}

TEST_F(SendTimeDialogTest, EscWithARefusedFieldClosesWithoutMessage)
{
    SetText(m_dialog, CSendTimeDlg::kIdHour, "25");
    // Qt answers Esc with reject(), so the call stands in for the key.
    static_cast<QDialog&>(m_dialog).reject();
    // The focus leaves after the close with 25 still in the edit; a check now would show a box for
    // a cancelled dialog.
    LoseFocus(m_dialog, CSendTimeDlg::kIdHour);
    EXPECT_EQ(m_dialog.result(), IDCANCEL);
    EXPECT_EQ(m_dialog.m_bSend, 0);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(SendTimeDialogTest, ManualTimeWithARefusedYearIsNotSent)
{
    SetText(m_dialog, CSendTimeDlg::kIdYear, "0");
    Click(m_dialog, CSendTimeDlg::kIdSendManualTime);
    // A QDialog's result is 0 until it is ended, so the refused year has kept the dialog open.
    EXPECT_EQ(m_dialog.result(), 0);
    EXPECT_EQ(m_dialog.m_bSend, 0);
    EXPECT_EQ(m_boxes.Boxes().size(), 1u);
}

}  // namespace
}  // namespace korproject::testing
