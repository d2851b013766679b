/*
 * Checks the progress window against real Qt widgets: caption, cancelling, modality, remembered
 * position, layout and return values. Input is mostly posted to the event queue and takes effect
 * in the next call that pumps, such as SetPos. Controls are found by their object names: "10" is
 * the cancel button, "11" the text, "12" the bar. The main window and the registered resources are
 * shared by the process, so tests that set a main window take it back before it goes out of scope.
 */
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/resources/LanguageResources.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/ui/window/MainWindow.h"
#include "WVS/ui/progress/ProgressWnd.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test keeps its profile in its own folder.
class ProgressWnd : public plat::testing::TempDirTest {
protected:
    ProgressWnd() { plat::SetProfileKey("ZebTest", "ProgressWndTest"); }

    // Not restoring its position, with a cancel button labelled by resource textId.
    static std::unique_ptr<CProgressWnd> Make(uint32_t textId = 0)
    {
        // Without restoring, the window neither reads a position nor saves one when destroyed, so
        // these tests leave the profile alone.
        return std::make_unique<CProgressWnd>(nullptr, "Progress", 0, 0, 1, textId);
    }

    static void PostEscape(QWidget* to)
    {
        // The event is just queued, and the queue owns it; it is delivered by the next pump.
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    }

    // Set before the constructor body chooses the profile key, as members are initialised first;
    // tmp belongs to the base class and exists by then.
    plat::testing::ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.Path()};
};

// Counts the events it receives.
class EventCounter : public QObject {
public:
    int count = 0;
    // Overrides the general entry point, so events of every type are counted.
    bool event(QEvent*) override
    {
        ++count;
        return true;
    }
};

}  // namespace

TEST_F(ProgressWnd, CaptionShowsThePercentage)
{
    struct Case {
        int lower, upper, position;
        const char* caption;
    } const cases[] = {
        {0, 100, 0, "Progress"},  // 0 % is what the caption started with
        {0, 100, 50, "Progress [50%]"},
        {0, 100, 100, "Progress [100%]"},
        {0, 2000000000, 1000000000, "Progress [50%]"},  // beyond 32-bit products
        {0, 2000000000, 2000000000, "Progress [100%]"},
        {10, 10, 50, "Progress"},  // no range: always 0 %
        {-100, 100, 0, "Progress [50%]"},
    };
    for (const Case& c : cases) {
        // A new window for each case, because the last percentage is remembered and decides
        // whether the caption changes.
        auto wnd = Make();
        wnd->SetRange(c.lower, c.upper);
        wnd->SetPos(c.position);
        EXPECT_EQ(wnd->GetWindow()->windowTitle().toStdString(), c.caption) << c.position;
    }

    auto wnd = Make();
    wnd->SetPos(50);
    // A foreign caption serves as a marker: it would be overwritten if the second SetPos set the
    // title again.
    wnd->GetWindow()->setWindowTitle("kept");
    wnd->SetPos(50);  // same percentage: the caption is left alone
    EXPECT_EQ(wnd->GetWindow()->windowTitle(), "kept");
}

TEST_F(ProgressWnd, EscapeCancelsAndHides)
{
    auto wnd = Make();
    ASSERT_TRUE(wnd->GetWindow()->isVisible());
    PostEscape(wnd->GetWindow());
    // The Escape is handled in the pump of this call, so the cancel is visible as soon as it
    // returns.
    wnd->SetPos(10);
    EXPECT_EQ(wnd->IsCanceled(), 1);
    EXPECT_FALSE(wnd->GetWindow()->isVisible());
}

TEST_F(ProgressWnd, NoPumpingAfterCancelUntilClear)
{
    auto wnd = Make();
    PostEscape(wnd->GetWindow());
    wnd->SetPos(10);
    ASSERT_EQ(wnd->IsCanceled(), 1);

    EventCounter counter;
    // Waits in the queue; the count shows exactly when something pumps.
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    wnd->SetPos(20);
    wnd->StepIt();
    wnd->SetStep(5);
    // Clear goes through SetPos(0) while the cancel still holds, so even this call leaves the
    // event waiting.
    wnd->Clear();
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(wnd->IsCanceled(), 0);
    // The first pump since the cancel delivers the event once.
    wnd->SetPos(30);
    EXPECT_EQ(counter.count, 1);
}

TEST_F(ProgressWnd, CancelButtonNeedsItsText)
{
    auto hidden = Make(0);
    auto* button = hidden->GetWindow()->findChild<QPushButton*>("10");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->isHidden());

    // Registered under another name than the module the window asks first, so the text has to be
    // found beyond that one.
    plat::RegisterResourceModule("ProgressWndTest", {{{18993, "Abbrechen"}}, {}, {}});
    auto shown = Make(18993);
    button = shown->GetWindow()->findChild<QPushButton*>("10");
    EXPECT_EQ(button->text(), "Abbrechen");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(button->isHidden());
    // The click calls OnCancel directly through the signal; no pump is needed.
    button->click();
    EXPECT_EQ(shown->IsCanceled(), 1);
}

TEST_F(ProgressWnd, ModalDisablesTheMainWindowUntilDestroyed)
{
    QWidget main;
    main.show();
    plat::SetMainWindow(&main);
    {
        // The default constructor makes no window, so GoModal has to create it.
        CProgressWnd wnd;
        ASSERT_EQ(wnd.GoModal("Progress", 0), 1);
        EXPECT_FALSE(main.isEnabled());
        EXPECT_TRUE(wnd.GetWindow()->isEnabled());
        wnd.DestroyWindow();
        EXPECT_TRUE(main.isEnabled());
        EXPECT_EQ(wnd.GetWindow(), nullptr);

        // After DestroyWindow the same object can open a window again. This one is left to the
        // destructor, checked below.
        ASSERT_EQ(wnd.GoModal(), 1);
        EXPECT_FALSE(main.isEnabled());
    }
    EXPECT_TRUE(main.isEnabled());  // the destructor destroys the window the same way
    plat::SetMainWindow(nullptr);
}

TEST_F(ProgressWnd, PositionIsRememberedAndAnOffScreenOneCentres)
{
    {
        // The position is written when the window is destroyed, at the end of this block, so the
        // profile is read after it.
        CProgressWnd first(nullptr, "Progress", 0, 1, 1, 0);
        first.GetWindow()->move(30, 40);
    }
    EXPECT_EQ(plat::GetProfileInt("Settings", "X", -1), 30);
    EXPECT_EQ(plat::GetProfileInt("Settings", "Y", -1), 40);
    {
        CProgressWnd second(nullptr, "Progress", 0, 1, 1, 0);
        EXPECT_EQ(second.GetWindow()->pos(), QPoint(30, 40));
        second.GetWindow()->move(50, 60);
    }
    EXPECT_EQ(plat::GetProfileInt("Settings", "X", -1), 50);
    // Beyond the width of the screen, which is enough to reject the stored position as a whole,
    // though Y is still valid.
    ASSERT_TRUE(plat::WriteProfileInt("Settings", "X", 100000));
    CProgressWnd third(nullptr, "Progress", 0, 1, 1, 0);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QWidget* window = third.GetWindow();
    // With neither parent nor main window the screen is the area to centre in.
    EXPECT_EQ(window->pos(), screen.center() - QPoint(window->width() / 2, window->height() / 2));
}

TEST_F(ProgressWnd, LayoutFollowsTheMessageFont)
{
    auto wnd = Make(0);
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    // Four is the default number of text lines.
    const int textHeight = 4 * metrics.height();
    // Three edges of 2 pixels are added to the height and four to the width. The two extra blanks
    // after " Cancel " are those the layout adds to the label.
    const int buttonHeight = metrics.height() + 6;
    const int buttonWidth = metrics.horizontalAdvance(" Cancel   ") + 8;
    const QWidget* window = wnd->GetWindow();
    // 20 is the margin left and right, 40 the four margins from top to bottom. The bar is as high
    // as the button, and the hidden button keeps its space.
    EXPECT_EQ(window->size(), QSize(390 + 20, textHeight + 2 * buttonHeight + 40));

    const QRect bar = window->findChild<QProgressBar*>("12")->geometry();
    const QRect button = window->findChild<QPushButton*>("10")->geometry();
    EXPECT_EQ(bar, QRect(10, 10 + textHeight + 10, 390, buttonHeight));
    // QRect::bottom() is the last row inside the bar, so 1 is added before the margin of 10.
    EXPECT_EQ(button.top(), bar.bottom() + 1 + 10);
    EXPECT_EQ(button.height(), buttonHeight);
    // left + right is twice the centre, which compares the centres without halves. The 1 allows
    // for the rounding of the button's halves.
    EXPECT_LE(std::abs((button.left() + button.right()) - (bar.left() + bar.right())), 1);
    EXPECT_LE(std::abs(button.width() - buttonWidth), 1);
}

TEST_F(ProgressWnd, TextIsFormattedAndCut)
{
    auto wnd = Make();
    auto* label = wnd->GetWindow()->findChild<QLabel*>("11");
    // The byte E4 is "ä" in code page 1252, so the label must show the converted character.
    wnd->SetText("%d Bytes von %s, %.1f s", 512, "Ger\xE4t", 1.5);
    EXPECT_EQ(label->text(), QString::fromUtf8("512 Bytes von Ger\u00E4t, 1.5 s"));
    wnd->SetText("%s", std::string(600, 'x').c_str());
    EXPECT_EQ(label->text().size(), 511);
}

TEST_F(ProgressWnd, WithoutAWindowUpdatesChangeNothing)
{
    CProgressWnd wnd;
    EXPECT_EQ(wnd.SetPos(40), 0);
    // Would return 40 if the call before had stored its position; without a window it does not.
    EXPECT_EQ(wnd.OffsetPos(5), 0);
    EXPECT_EQ(wnd.StepIt(), 0);
    // The step, in contrast, is kept without a window: the default 1 comes back first, then the 3.
    EXPECT_EQ(wnd.SetStep(3), 1);
    EXPECT_EQ(wnd.SetStep(4), 3);
    wnd.SetText("ignored");
    EXPECT_EQ(wnd.GetWindow(), nullptr);
}

TEST_F(ProgressWnd, PositionsReturnThePreviousOne)
{
    auto wnd = Make();
    // With a step of 10 the position goes 0, 100, 150, 160; each call returns the value before it,
    // and the bar ends at 160.
    wnd->SetRange(0, 1000, 10);
    EXPECT_EQ(wnd->SetPos(100), 0);
    EXPECT_EQ(wnd->OffsetPos(50), 100);
    EXPECT_EQ(wnd->StepIt(), 150);
    EXPECT_EQ(wnd->GetWindow()->findChild<QProgressBar*>("12")->value(), 160);
}

TEST_F(ProgressWnd, ModalReleaseOverTheButtonCancels)
{
    QWidget main;
    plat::SetMainWindow(&main);
    plat::RegisterResourceModule("ProgressWndTest", {{{18993, "Abbrechen"}}, {}, {}});
    auto wnd = std::make_unique<CProgressWnd>(nullptr, "Progress", 0, 0, 1, 18993);
    ASSERT_EQ(wnd->GoModal(), 1);
    const auto* button = wnd->GetWindow()->findChild<QPushButton*>("10");
    // The centre of the button, given below in global coordinates too, as the filter compares
    // those.
    const QPointF local(button->width() / 2, button->height() / 2);
    QCoreApplication::postEvent(&main,  // disabled: only the pump sees the release
                                new QMouseEvent(QEvent::MouseButtonRelease, local, button->mapToGlobal(local),
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    wnd->SetPos(10);
    EXPECT_EQ(wnd->IsCanceled(), 1);
    // Destroying the window enables the main window again, so it has to happen while main is still
    // registered.
    wnd.reset();
    plat::SetMainWindow(nullptr);
}

// A click of the window system reaches the cancel button of a modal progress
// window also when a modal dialog was open before it.
TEST_F(ProgressWnd, ModalTakesTheClickOverAModalDialog)
{
    QWidget main;
    main.show();
    plat::SetMainWindow(&main);
    QDialog dialog(&main);
    dialog.setModal(true);
    // Opened before the progress window, so it holds the modal input that GoModal must take over.
    dialog.show();
    plat::RegisterResourceModule("ProgressWndTest", {{{18993, "Abbrechen"}}, {}, {}});
    auto wnd = std::make_unique<CProgressWnd>(nullptr, "Progress", 0, 0, 1, 18993);
    ASSERT_EQ(wnd->GoModal(), 1);
    QWidget* window = wnd->GetWindow();
    // The click below goes to the native window, which has to be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const auto* button = window->findChild<QPushButton*>("10");
    // Sent to the window handle and not to the button widget, so it passes Qt's check for modal
    // windows; a click sent to the widget would bypass what is tested here.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, button->mapTo(window, button->rect().center()));
    EXPECT_EQ(wnd->IsCanceled(), 1);
    wnd.reset();
    plat::SetMainWindow(nullptr);
}
