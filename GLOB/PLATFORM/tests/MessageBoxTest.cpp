/*
 * Checks which button a message box answers with when nobody is there to press one, and how a
 * recorder takes over. The type bits alone decide the default answer. A MessageBoxRecorder
 * receives the boxes while it lives and hands back to the one before it when it ends, so recorders
 * have to nest by scope.
 */
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxTest, DefaultAnswerFollowsButtonsAndDefaultButton)
{
    struct Case {
        uint32_t type;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONSTOP, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first one
        {0xE, IDOK},                        // unknown kind
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::DefaultMessageBoxAnswer(c.type), c.answer) << std::hex << c.type;
}

TEST(MessageBoxTest, UnboundBoxGetsItsDefaultAnswer)
{
    EXPECT_EQ(AfxMessageBox("nobody answers", MB_YESNO | MB_DEFBUTTON2), IDNO);
}

TEST(MessageBoxTest, RecorderAnswersAndRestoresTheBindingBeforeIt)
{
    plat::testing::MessageBoxRecorder outer;
    {
        plat::testing::MessageBoxRecorder inner;
        inner.QueueAnswer(IDNO);
        EXPECT_EQ(MessageBox("Frage", "Titel", MB_YESNO | MB_ICONQUESTION), IDNO);
        // The one queued answer went to the first box, so this one gets the default of a plain
        // MB_OK box.
        EXPECT_EQ(AfxMessageBox("Hinweis"), IDOK);
        ASSERT_EQ(inner.Boxes().size(), 2u);
        EXPECT_EQ(inner.Boxes()[0].text, "Frage");
        EXPECT_EQ(inner.Boxes()[0].caption, "Titel");
        EXPECT_EQ(inner.Boxes()[0].type, MB_YESNO | MB_ICONQUESTION);
        EXPECT_EQ(inner.Boxes()[1].caption, "");
        EXPECT_EQ(inner.Boxes()[1].type, MB_OK);
    }
    // With the inner recorder gone this box reaches the outer one, which saw neither of the two
    // before.
    AfxMessageBox("after");
    ASSERT_EQ(outer.Boxes().size(), 1u);
    EXPECT_EQ(outer.Boxes()[0].text, "after");
}

}  // namespace
