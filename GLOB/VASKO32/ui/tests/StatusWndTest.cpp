/*
 * Checks a status window that collects text lines, reached through one shared object. Lines count
 * only while a window is open, stay in order up to a cap and are lost with the window. The tests
 * look windows up among Qt's top-level widgets and read the text back through the shared object. A
 * closed window is gone only after its deferred delete has run, so that step comes before each
 * check for its absence.
 */
#include "VASKO32/ui/status/StatusDialogWindow.h"
#include "VASKO32/ui/status/StatusWnd.h"
#include "VASKO32/ui/status/VkStatusDialog.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pointers are borrowed: they go stale once a closed window's deferred delete has run.
std::vector<QWidget*> StatusWindows()
{
    std::vector<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "20502") windows.push_back(widget);
    return windows;
}

void RunDeferredDeletes()
{
    // deleteLater just posts an event, which a plain processEvents call may leave waiting. Naming
    // the type delivers it now, and the null receiver means every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class StatusWndTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The loop runs over a returned copy, so closing windows cannot disturb it.
        for (QWidget* window : StatusWindows()) window->close();
        RunDeferredDeletes();
        delete status;  // each test starts afresh, and nothing is left at exit
    }
    StatusWnd* status = StatusWnd::Instance();
};

}  // namespace

TEST_F(StatusWndTest, LinesReachOnlyAnOpenWindow)
{
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(StatusWnd::Instance(), status);
    // 0 comes back with or without a window, so the result does not tell whether the line was
    // kept.
    EXPECT_EQ(status->Append("vorher"), 0u);
    EXPECT_FALSE(status->HasWindow());

    status->Create(nullptr);
    status->Create(nullptr);  // open already: nothing new
    ASSERT_EQ(StatusWindows().size(), 1u);
    QWidget* window = StatusWindows()[0];
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Status der Datenübertragung anzeigen"));
    // The result is the visibility before the call: 0 the first time, 1 the second.
    EXPECT_EQ(status->ShowWindow(1), 0);
    EXPECT_EQ(status->ShowWindow(1), 1);

    EXPECT_EQ(status->Append("a"), 0u);
    // \xE4 is "ä" as a single byte: GetText returns that byte, while the edit field holds Unicode
    // and plain \n breaks.
    EXPECT_EQ(status->Append("b\xE4"), 0u);
    EXPECT_EQ(status->GetText(), "a\r\nb\xE4");
    auto* edit = window->findChild<QPlainTextEdit*>("20102");
    EXPECT_EQ(edit->toPlainText(), QString::fromUtf8("a\nbä"));
    EXPECT_EQ(edit->focusPolicy(), Qt::NoFocus);

    window->findChild<QPushButton*>("20101")->click();  // clear
    EXPECT_EQ(status->GetText(), "");
    EXPECT_EQ(status->Append("c"), 0u);
    EXPECT_EQ(status->GetText(), "c");
}

TEST_F(StatusWndTest, TheOldestLinesGoBeyondTheCap)
{
    status->Create(nullptr);
    constexpr int kTotal = StatusDialogWindow::kMaxLines + 3;
    for (int i = 0; i < kTotal; ++i)
        status->Append("Zeile " + std::to_string(i));
    // The newest lines in order, the oldest gone, never more than the cap.
    const std::string text = status->GetText();
    // Starts at 1 because n separators part n + 1 lines.
    int lines = 1;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    EXPECT_LE(lines, StatusDialogWindow::kMaxLines);
    std::string expected;
    // The cap may be undershot, so the expectation starts from the lines really kept; with exactly
    // kMaxLines kept, the first is "Zeile 3".
    for (int i = kTotal - lines; i < kTotal; ++i)
        expected += (expected.empty() ? "" : "\r\n") + ("Zeile " + std::to_string(i));
    EXPECT_EQ(text, expected);
    EXPECT_GT(kTotal - lines, 0);
}

TEST_F(StatusWndTest, AClosedWindowDropsLinesUntilTheNextCreate)
{
    status->Create(nullptr);
    status->Append("a");
    StatusWindows()[0]->findChild<QPushButton*>("1")->click();  // OK closes
    RunDeferredDeletes();
    EXPECT_TRUE(StatusWindows().empty());
    EXPECT_FALSE(status->HasWindow());
    EXPECT_EQ(status->Append("b"), 0u);
    EXPECT_EQ(status->GetText(), "");

    status->Create(nullptr);  // a new window on the same dialog object, its text gone
    ASSERT_EQ(StatusWindows().size(), 1u);
    EXPECT_EQ(status->GetText(), "");
    status->Append("c");
    EXPECT_EQ(status->GetText(), "c");
}

// The dialog object may be deleted while its window is open; the window's
// end must still be noticed, also under a dialog object made anew.
TEST_F(StatusWndTest, WindowOutlivingItsDialogObjectIsNoticedWhenClosed)
{
    status->Create(nullptr);
    delete VkStatusDialog::Instance();
    StatusWindows()[0]->close();
    RunDeferredDeletes();
    EXPECT_FALSE(status->HasWindow());
    EXPECT_EQ(status->Append("a"), 0u);
    EXPECT_EQ(status->GetText(), "");

    status->Create(nullptr);
    ASSERT_EQ(StatusWindows().size(), 1u);
    StatusWindows()[0]->close();
    RunDeferredDeletes();
    EXPECT_FALSE(status->HasWindow());
}
