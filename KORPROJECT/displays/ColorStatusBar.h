#pragma once

#include "KORPROJECT/displays/StatusBar.h"
#include "PLATFORM/gdi/Color.h"
#include "PLATFORM/gdi/Font.h"
#include "PLATFORM/geometry/Geometry.h"

#include <QTimer>

#include <memory>
#include <vector>

// How one pane of a coloured status bar looks.
class CStatusPaneInfo {
public:
    // The font may be null (the bar's font is used then).
    CStatusPaneInfo(COLORREF background, COLORREF textColor, std::unique_ptr<CFont> font, bool ownBackground,
                    bool transparentText);

    void SetBackground(COLORREF color) { m_background = color; }
    void SetTextColor(COLORREF color) { m_textColor = color; }
    void SetFont(std::unique_ptr<CFont> font) { m_font = std::move(font); }
    std::unique_ptr<CFont> TakeFont() { return std::move(m_font); }
    // Running text moves one pixel per timer tick.
    void SetRunVertically(bool on) { m_runVertically = on; }
    void SetRunHorizontally(bool on) { m_runHorizontally = on; }
    void SetTextOffset(CPoint offset) { m_textOffset = offset; }

    COLORREF GetBackground() const { return m_background; }
    COLORREF GetTextColor() const { return m_textColor; }
    CFont* GetFont() const { return m_font.get(); }
    bool HasOwnBackground() const { return m_ownBackground; }
    bool HasTransparentText() const { return m_transparentText; }
    bool RunsVertically() const { return m_runVertically; }
    bool RunsHorizontally() const { return m_runHorizontally; }
    CPoint GetTextOffset() const { return m_textOffset; }

private:
    COLORREF m_background;
    COLORREF m_textColor;
    std::unique_ptr<CFont> m_font;
    bool m_ownBackground;
    bool m_transparentText;
    bool m_runVertically = false;
    bool m_runHorizontally = false;
    CPoint m_textOffset;
};

// A status bar that paints every pane itself, each with its own colours and
// font, without flicker (through a memory image), and can run a pane's text
// through the pane. The owner creates the panes, then adds one description
// per pane in pane order.
class CColorStatusBar : public CStatusBar {
public:
    explicit CColorStatusBar(QWidget* parent = nullptr);
    ~CColorStatusBar() override;

    void AddPaneDescription(std::unique_ptr<CStatusPaneInfo> info);
    // Null for an index without description.
    CStatusPaneInfo* GetPaneDescription(int index) const;
    // Takes colours and font (the font moves to the pane) from the
    // description, or the menu colours without one; then runs the timer
    // exactly while the pane's text runs.
    void SetPaneColors(int index, CStatusPaneInfo* info);
    void SetPaneTextAndColors(int index, const std::string& text, CStatusPaneInfo* info);

    bool DestroyWindow() override;
    bool IsTimerRunning() const { return m_timerRunning; }

    static constexpr int kTimerId = 1011;
    static constexpr int kTimerPeriodMs = 100;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Draws pane i's content into its own memory image and copies it into
    // the bar's drawing at the rectangle.
    void DrawPane(class CDC* bar, int index, uint32_t style, const CRect& rect);
    void StopTimer();

    std::vector<std::unique_ptr<CStatusPaneInfo>> m_paneInfos;
    CFont m_font;
    QTimer m_timer;
    bool m_timerRunning = false;
};
