/*
 * Runs the small dialogs through their whole life without showing them: prepare the input, call
 * OnInitDialog, click, then read the result and the members. The language and about dialogs take
 * their input from the "Settings" section of the profile, so a test writes it before OnInitDialog.
 * What a dialog writes back is read from the same section, and message boxes are counted by the
 * fixture's recorder.
 */
#include "KORPROJECT/app/ui/dialogs/CAboutDlg.h"
#include "KORPROJECT/app/ui/dialogs/CLanguageDialog.h"
#include "KORPROJECT/app/ui/dialogs/DateTimeExchange.h"
#include "KORPROJECT/app/ui/dialogs/DlgDataTransfer.h"
#include "KORPROJECT/app/ui/dialogs/DlgStartEnd.h"
#include "KORPROJECT/app/core/version/VersionRecord.h"
#include "KORPROJECT/app/ui/tests/DialogTestSupport.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/ui/help/Help.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QComboBox>

#include <vector>

namespace korproject::testing {
namespace {

using SmallDialogsTest = DialogTest;

TEST_F(SmallDialogsTest, DataTransferModeIsTheChosenButtonsIndex)
{
    struct Case {
        int button;  // 0: unchanged
        int mode;
    };
    // The first case clicks no mode button and so pins the default, 0. The last clicks the button
    // that stands for 0, and the others give 1 to 3.
    for (const Case& c : {Case{0, 0}, Case{DlgDataTransfer::kIdNewFile, 1}, Case{DlgDataTransfer::kIdReplaceFile, 2},
                          Case{DlgDataTransfer::kIdAppendFile, 3}, Case{DlgDataTransfer::kIdDoNotSave, 0}}) {
        DlgDataTransfer dialog;
        dialog.OnInitDialog();
        if (c.button) Click(dialog, c.button);
        Click(dialog, IDOK);
        EXPECT_EQ(dialog.result(), IDOK);
        EXPECT_EQ(dialog.m_saveMode, c.mode) << c.button;
    }
}

TEST_F(SmallDialogsTest, HelpButtonsShowTheirDialogsTopics)
{
    std::vector<uint32_t> topics;
    // The handler only notes the topic ids, in the order of the clicks.
    plat::SetHelpHandler([&](const std::string&, uint32_t id) { topics.push_back(id); });
    DlgDataTransfer transfer;
    Click(transfer, 57670);
    CLanguageDialog language;
    Click(language, 57670);
    // The handler refers to the local vector, so it is removed before the test ends.
    plat::SetHelpHandler({});
    EXPECT_EQ(topics, (std::vector<uint32_t>{0x20000 + 163, 0x20000 + 168}));
}

TEST_F(SmallDialogsTest, PeriodStartsAtTimeZeroAndTakesTypedTimes)
{
    DlgStartEnd dialog;
    EXPECT_EQ(dialog.m_start, LocalDateTime(0));
    EXPECT_EQ(dialog.m_end, LocalDateTime(0));
    // Set before OnInitDialog, both times must come through it and OK unchanged, to the minute.
    dialog.m_start = COleDateTime(2026, 1, 2, 3, 4, 0);
    dialog.m_end = COleDateTime(2026, 12, 31, 23, 59, 0);
    dialog.OnInitDialog();
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.m_start, COleDateTime(2026, 1, 2, 3, 4, 0));
    EXPECT_EQ(dialog.m_end, COleDateTime(2026, 12, 31, 23, 59, 0));
}

// Adds to the dialog fixture a way to write the language settings and to reach the dialog's list.
class LanguageDialogTest : public DialogTest {
protected:
    // Writes the count and the entries, numbered from 1. A null inUse leaves the "Language" key as
    // it stands, and a shorter list leaves higher numbered entries behind, so the count alone
    // tells how many are valid.
    void Offer(const std::vector<std::string>& entries, const char* inUse)
    {
        plat::WriteProfileInt("Settings", "LanguageCount", int32_t(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i)
            plat::WriteProfileString("Settings", "Language" + std::to_string(i + 1), entries[i]);
        if (inUse) plat::WriteProfileString("Settings", "Language", inUse);
    }
    static QComboBox* List(const CLanguageDialog& dialog)
    {
        // The cast gives null if the control is no combo box.
        return qobject_cast<QComboBox*>(dialog.GetDlgItem(CLanguageDialog::kIdLanguages));
    }
};

TEST_F(LanguageDialogTest, EntriesOfferNamesWithCodesAndSelectTheOneInUse)
{
    // An entry is a code, a comma and a name. The blank second entry is skipped, so four entries
    // give three lines and UK stands at index 1, not 2.
    Offer({"GR,Deutsch", "", "UK,English", "Italiano"}, "UK");
    CLanguageDialog dialog;
    dialog.OnInitDialog();
    QComboBox* list = List(dialog);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), "Deutsch");
    EXPECT_EQ(list->itemText(1), "English");
    EXPECT_EQ(list->itemText(2), "Italiano");
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_EQ(dialog.m_strLanguage, "UK");

    list->setCurrentIndex(2);
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.result(), IDOK);
    // "Italiano" has no code before a comma, so its first two letters, "It", are written, in their
    // own case.
    EXPECT_EQ(plat::GetProfileString("Settings", "Language", ""), "It");
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    // rfind with position 0 matches only at the start, so this tests the opening sentence and
    // leaves the rest of the text open.
    EXPECT_EQ(m_boxes.Boxes()[0].text.rfind("Die Spracheinstellungen wurden ge\xE4ndert.", 0), 0u);
}

TEST_F(LanguageDialogTest, SameLanguageOrNoLanguagesWriteNothing)
{
    // The language in use is already selected, so OK changes nothing and needs no message.
    Offer({"GR,Deutsch", "UK,English"}, "GR");
    CLanguageDialog same;
    same.OnInitDialog();
    Click(same, IDOK);
    EXPECT_EQ(same.result(), IDOK);
    EXPECT_TRUE(m_boxes.Boxes().empty());

    // The count becomes 0 while "Language" still holds GR from above. OK on the empty list must
    // not overwrite it.
    Offer({}, nullptr);
    CLanguageDialog none;
    none.OnInitDialog();
    EXPECT_EQ(List(none)->count(), 0);
    Click(none, IDOK);
    EXPECT_EQ(none.result(), IDOK);
    EXPECT_EQ(plat::GetProfileString("Settings", "Language", ""), "GR");
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(LanguageDialogTest, NoLanguageInUseSelectsNothingAndAnyChoiceIsWritten)
{
    Offer({"GR,Deutsch", "UK,English"}, nullptr);
    CLanguageDialog dialog;
    dialog.OnInitDialog();
    // A combo box reports -1 when nothing is selected. With no language in use, even the first
    // entry counts as a change: GR is written and one message appears.
    EXPECT_EQ(List(dialog)->currentIndex(), -1);
    List(dialog)->setCurrentIndex(0);
    Click(dialog, IDOK);
    EXPECT_EQ(plat::GetProfileString("Settings", "Language", ""), "GR");
    EXPECT_EQ(m_boxes.Boxes().size(), 1u);
}

TEST_F(SmallDialogsTest, AboutBoxShowsTheRecordInTheLanguageInUse)
{
    struct Case {
        const char* language;
        const char* description;
    };
    // IT has no description of its own here and gets the German one.
    for (const Case& c : {Case{"UK", "TALMIR Q Manager: project manager of the recorders"},
                          Case{"GR", "TALMIR Q Manager: Projektverwaltung der Messger\xE4te"},
                          Case{"IT", "TALMIR Q Manager: Projektverwaltung der Messger\xE4te"}}) {
        plat::WriteProfileString("Settings", "Language", c.language);
        CAboutDlg about(&ProgramVersionRecord());
        about.OnInitDialog();
        // The expected text is in Windows-1252, where \xE4 is one character, so it is converted
        // before the comparison with Qt's text.
        EXPECT_EQ(TextOf(about, CAboutDlg::kIdFileDescription), plat::Cp1252ToQString(c.description)) << c.language;
        EXPECT_EQ(TextOf(about, CAboutDlg::kIdVersion), "V 1.00.00");
        EXPECT_EQ(TextOf(about, CAboutDlg::kIdProductName), "TALMIR Q Manager");
    }
}

TEST_F(SmallDialogsTest, AboutBoxWithoutRecordShowsEmptyFields)
{
    // A null record is allowed: OnInitDialog must cope with it and leave these fields empty.
    CAboutDlg about(nullptr);
    about.OnInitDialog();
    for (int id : {CAboutDlg::kIdCompany, CAboutDlg::kIdCopyright, CAboutDlg::kIdFileDescription,
                   CAboutDlg::kIdProductName, CAboutDlg::kIdVersion})
        EXPECT_EQ(TextOf(about, id), "") << id;
}

}  // namespace
}  // namespace korproject::testing
