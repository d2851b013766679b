/*
 * Drives a progress indicator through its public calls and checks what the user would notice: the
 * percentage, the pixels of the bar, the cancel button and whether the owner window is enabled. In
 * the table test one event counter filters the indicator's events and another receives a posted
 * event, so a single value change shows both whether it repainted and whether it let pending
 * events run. The cancel test queues the answer before it triggers the question, because the
 * answer is used up inside the click or reject call.
 */
#include "VASKO32/ui/progress/ProgIndicator.h"

#include "PLATFORM/testing/MessageBoxRecorder.h"

#include <QCoreApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <climits>

namespace {

// Counts the events it gets: paint events of the indicator, or posted events.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : m_type(type) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type) ++count;
        // False passes the event on, so the watched indicator still paints itself.
        return false;
    }
    // Sees events sent to the counter itself, so a posted event counts only once somebody
    // processes the queue.
    bool event(QEvent* event) override
    {
        if (event->type() == m_type) ++count;
        return QObject::event(event);
    }
    int count = 0;

private:
    QEvent::Type m_type;
};

struct ValueCase {
    const char* what;
    int32_t minimum, maximum, before, value;
    int percent;
    bool painted;
    bool served;  // the pending events
};

}  // namespace

TEST(ProgIndicatorTest, ValuesClampRepaintAndServeEvents)
{
    // Values are clamped first: 25 in 10..20 becomes 20, hence 100 %. The percentage is rounded
    // down: 505 of 1000 still reads 50, so that step neither paints nor serves events. The last
    // two rows need more than 32 bits: 1000000000 * 100 overflows, and the widest range spans
    // 4294967295.
    const ValueCase cases[] = {
        {"below the minimum", 10, 20, 15, 5, 0, true, true},
        {"above the maximum", 10, 20, 15, 25, 100, true, true},
        {"a step under one percent", 0, 1000, 500, 505, 50, false, false},
        {"a step of a whole percent", 0, 1000, 500, 510, 51, true, true},
        {"the same value again", 0, 100, 40, 40, 40, false, true},
        {"the same value 0 again", 0, 100, 0, 0, 0, true, true},
        {"equal bounds", 7, 7, 7, 9, 0, false, true},
        {"wide bounds", 0, 2000000000, 0, 1000000000, 50, true, true},
        {"the widest bounds", INT32_MIN, INT32_MAX, INT32_MIN, 0, 50, true, true},
    };
    for (const auto& c : cases) {
        ProgIndicator indicator;
        indicator.SetMinMaxValue(c.minimum, c.maximum);
        indicator.OpenProgIndicatorDlg(nullptr, 1);
        indicator.SetCurValue(c.before);
        // Uses up the paint events of opening and of the first value, so that the counters see the
        // second value alone.
        QCoreApplication::processEvents();

        EventCounter paints(QEvent::Paint);
        indicator.installEventFilter(&paints);
        EventCounter posted(QEvent::User);
        // The queue owns the event. Nothing else runs the queue before the checks, so it arrives
        // only if SetCurValue processes events itself.
        QCoreApplication::postEvent(&posted, new QEvent(QEvent::User));
        indicator.SetCurValue(c.value);

        EXPECT_EQ(indicator.Percent(), c.percent) << c.what;
        EXPECT_EQ(paints.count > 0, c.painted) << c.what;
        EXPECT_EQ(posted.count, c.served ? 1 : 0) << c.what;
        indicator.CloseProgIndicatorDlg();
        QCoreApplication::processEvents();
    }
}

TEST(ProgIndicatorTest, HalfwayBarIsBlueThenWhite)
{
    ProgIndicator indicator;
    // With a width of 200, half the range ends near x 100; x 50 and x 150 probe the middle of
    // either half.
    indicator.resize(200, 80);
    indicator.SetMinMaxValue(0, 100);
    indicator.OpenProgIndicatorDlg(nullptr, 1);
    indicator.SetCurValue(50);
    const QImage shot = indicator.grab().toImage();
    EXPECT_EQ(shot.pixel(50, 30), qRgb(0, 0, 255));
    EXPECT_EQ(shot.pixel(150, 30), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(0, 30), qRgb(0, 0, 0));    // the outline
    EXPECT_EQ(shot.pixel(199, 30), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(50, 19), indicator.palette().window().color().rgb());  // above the band
    EXPECT_EQ(indicator.PercentText(), "50%");

    // Equal bounds: 0 %, everything white from the left edge on.
    indicator.SetMinMaxValue(5, 5);
    indicator.SetCurValue(5);
    EXPECT_EQ(indicator.grab().toImage().pixel(1, 30), qRgb(255, 255, 255));
    EXPECT_EQ(indicator.PercentText(), "0%");

    // Nothing is drawn while the indicator is closed.
    indicator.CloseProgIndicatorDlg();
    EXPECT_EQ(indicator.grab().toImage().pixel(50, 30), indicator.palette().window().color().rgb());
}

TEST(ProgIndicatorTest, OwnerIsDisabledWhileOpenAndCancelButtonFollowsTheFlag)
{
    QWidget owner;
    ProgIndicator indicator;
    indicator.OpenProgIndicatorDlg(&owner, "Laden", 0);
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_TRUE(indicator.isVisible());
    EXPECT_EQ(indicator.windowTitle(), "Laden");
    // The button's object name is "2"; findChild finds it even while it is hidden.
    EXPECT_FALSE(indicator.findChild<QPushButton*>("2")->isVisible());
    indicator.reject();  // Escape does nothing without the cancel button
    EXPECT_FALSE(indicator.WasCanceled());
    indicator.CloseProgIndicatorDlg();
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_FALSE(indicator.isVisible());

    indicator.OpenProgIndicatorDlg(&owner, 1);
    EXPECT_TRUE(indicator.findChild<QPushButton*>("2")->isVisible());
    indicator.CloseProgIndicatorDlg();
}

TEST(ProgIndicatorTest, CancelAsksFirst)
{
    QWidget owner;
    plat::testing::MessageBoxRecorder boxes;
    ProgIndicator indicator;
    indicator.OpenProgIndicatorDlg(&owner, 1);

    // Must be queued first, because the click returns only after the question has been answered.
    boxes.QueueAnswer(IDNO);
    indicator.findChild<QPushButton*>("2")->click();
    EXPECT_FALSE(indicator.WasCanceled());
    EXPECT_TRUE(indicator.isVisible());

    boxes.QueueAnswer(IDYES);
    indicator.reject();  // Escape asks the same
    EXPECT_TRUE(indicator.WasCanceled());
    EXPECT_FALSE(indicator.isVisible());
    EXPECT_FALSE(owner.isEnabled());  // until the operation closes the indicator

    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Wollen Sie wirklich abbrechen ?");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_YESNO | MB_ICONQUESTION);
    indicator.CloseProgIndicatorDlg();
    EXPECT_TRUE(owner.isEnabled());
}
