/*
 * Tests dragging an indicator inside a display. ClampToLimits is checked alone as plain
 * arithmetic; the Drag fixture then sends mouse events to a MoveWnd, which stands in for the
 * indicator while it is moved and hands over its final position on release. StartDrag has to come
 * before the events, since it supplies the indicator, the limits and the grab point.
 */
#include "KORPROJECT/displays/DsplCpst.h"
#include "KORPROJECT/indicators/MoveWnd.h"
#include "KORPROJECT/indicators/TextCtrl.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// The rectangle is shifted, not cut: a right edge at 450 is 50 past the limit, so left and right
// both move by 50 and the width stays 100.
TEST(MoveWndClamp, KeepsTheRectangleInsideTheLimits)
{
    const CRect limits(0, 0, 400, 300);
    const struct {
        CRect rect, clamped;
    } cases[] = {
        {{50, 50, 150, 110}, {50, 50, 150, 110}},     {{350, 50, 450, 110}, {300, 50, 400, 110}},
        {{-30, 50, 70, 110}, {0, 50, 100, 110}},      {{50, -5, 150, 55}, {50, 0, 150, 60}},
        {{50, 280, 150, 340}, {50, 240, 150, 300}},   {{-10, -10, 90, 50}, {0, 0, 100, 60}},
        {{-50, -50, 450, 350}, {-100, -100, 400, 300}},  // larger: right and bottom win
    };
    for (const auto& c : cases) EXPECT_EQ(ClampToLimits(c.rect, limits), c.clamped) << c.rect.left << "," << c.rect.top;
}

// An indicator composite in a display of 400 × 300.
class Drag : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_display.resize(400, 300);
        m_indicator.AddDspl(&m_title, "title", CRect(0, 0, 1000, 1000));
        m_indicator.SetHostWindow(&m_display);
        m_indicator.SetRect(CRect(50, 50, 150, 110));
        m_indicator.Create();
        m_indicator.Show();
        m_display.show();
    }
    void TearDown() override { m_indicator.Destroy(); }

    void Send(QEvent::Type type, QPoint inDisplay)
    {
        // The drag window moves between events, so the local position is worked out anew from
        // display coordinates each time.
        const QPoint local = m_drag.mapFrom(&m_display, inDisplay);
        QMouseEvent event(type, local, m_drag.mapToGlobal(local), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&m_drag, &event);
    }

    // Declared first and so destroyed last, after the widgets placed in it. A QWidget deletes the
    // children it still has, which must not happen to members.
    QWidget m_display;
    TextCtrl m_title{"Spannung"};
    DsplCpst m_indicator;
    MoveWnd m_drag{&m_display};
};

// The grab point (60,60) is 10 pixels inside the indicator at (50,50), and this offset is kept. A
// pointer at (100,400) asks for (90,390), and the lower limit turns that into 300 - 60 = 240.
TEST_F(Drag, PastTheEdgesEndsFlushAndShowsTheIndicatorAgain)
{
    const struct {
        QPoint to;
        QRect final;
    } cases[] = {
        {{500, 70}, {300, 60, 100, 60}},   // past the right edge
        {{-200, 70}, {0, 60, 100, 60}},    // past the left edge
        {{100, 400}, {90, 240, 100, 60}},  // past the bottom
    };
    for (const auto& c : cases) {
        // Each case leaves the indicator at its end position, so the start is restored first.
        m_indicator.setGeometry(50, 50, 100, 60);
        m_drag.StartDrag(&m_indicator, CRect(0, 0, 400, 300), CPoint(60, 60));
        EXPECT_TRUE(m_drag.isVisible());
        EXPECT_TRUE(m_indicator.isVisible());  // until the first real move
        Send(QEvent::MouseMove, {c.to.x() / 2, c.to.y() / 2});
        EXPECT_FALSE(m_indicator.isVisible());
        Send(QEvent::MouseMove, c.to);
        EXPECT_EQ(m_drag.geometry(), c.final);
        EXPECT_FALSE(m_indicator.isVisible());
        Send(QEvent::MouseButtonRelease, c.to);
        EXPECT_EQ(m_indicator.geometry(), c.final) << c.to.x() << "," << c.to.y();
        EXPECT_TRUE(m_indicator.isVisible());
        EXPECT_FALSE(m_drag.isVisible());
    }
}

TEST_F(Drag, PressAndReleaseWithoutMovingLeavesTheIndicator)
{
    m_drag.StartDrag(&m_indicator, CRect(0, 0, 400, 300), CPoint(60, 60));
    // A move event at the grab point itself does not count as a move, so the indicator stays
    // visible.
    Send(QEvent::MouseMove, {60, 60});
    EXPECT_TRUE(m_indicator.isVisible());
    Send(QEvent::MouseButtonRelease, {60, 60});
    EXPECT_EQ(m_indicator.geometry(), QRect(50, 50, 100, 60));
    EXPECT_TRUE(m_indicator.isVisible());
}

}  // namespace
