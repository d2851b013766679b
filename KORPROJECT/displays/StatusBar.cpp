/*
 * Keeps the panes of a status bar and works out where each one lies. SetIndicators comes first,
 * since it sets the number of panes that the other methods check their index against. Positions
 * are not stored: GetItemRect derives them from the current widths and the bar's size, so a resize
 * needs no bookkeeping.
 */
#include "KORPROJECT/displays/StatusBar.h"

#include <QFontMetrics>

#include <algorithm>

CStatusBar::CStatusBar(QWidget* parent) : QWidget(parent) {}

bool CStatusBar::SetIndicators(const uint32_t* ids, int count)
{
    // A refused call leaves the old panes alone; an accepted one replaces them all, including
    // their texts and styles.
    if (!ids || count < 0) return false;
    m_panes.assign(static_cast<size_t>(count), Pane{});
    for (int i = 0; i < count; ++i) m_panes[static_cast<size_t>(i)].id = ids[i];
    update();
    return true;
}

void CStatusBar::SetPaneInfo(int index, uint32_t id, uint32_t style, int width)
{
    if (!Valid(index)) return;
    Pane& pane = m_panes[static_cast<size_t>(index)];
    pane.id = id;
    pane.style = style;
    pane.width = std::max(0, width);
    update();
}

void CStatusBar::GetPaneInfo(int index, uint32_t& id, uint32_t& style, int& width) const
{
    // For an invalid index the output arguments keep what the caller put in them.
    if (!Valid(index)) return;
    const Pane& pane = m_panes[static_cast<size_t>(index)];
    id = pane.id;
    style = pane.style;
    width = pane.width;
}

void CStatusBar::GetItemRect(int index, CRect* rect) const
{
    *rect = {};
    if (!Valid(index)) return;
    int fixed = 0;
    for (const Pane& pane : m_panes)
        if (!(pane.style & SBPS_STRETCH)) fixed += pane.width;
    // With a bar 200 wide and panes of 50, stretch and 30, four borders take 8 and the fixed panes
    // 80, so the stretch pane gets 112 and the last pane spans 168 to 198.
    const int stretch = std::max(0, width() - kBorder * (GetCount() + 1) - fixed);
    int x = kBorder;
    // Needs no end condition, because the index was checked above and is reached.
    for (int i = 0;; ++i) {
        const Pane& pane = m_panes[static_cast<size_t>(i)];
        const int w = pane.style & SBPS_STRETCH ? stretch : pane.width;
        if (i == index) {
            *rect = {x, kBorder, x + w, std::max(kBorder, height() - 1)};
            return;
        }
        x += w + kBorder;
    }
}

bool CStatusBar::SetPaneText(int index, const std::string& text, bool update)
{
    if (!Valid(index)) return false;
    m_panes[static_cast<size_t>(index)].text = text;
    // Qualified because the parameter update hides the method.
    if (update) QWidget::update();
    return true;
}

std::string CStatusBar::GetPaneText(int index) const
{
    return Valid(index) ? m_panes[static_cast<size_t>(index)].text : std::string();
}

bool CStatusBar::DestroyWindow()
{
    hide();
    // Without a parent the bar is no longer deleted along with one, so its holder must do that.
    QWidget::setParent(nullptr);
    return true;
}

QSize CStatusBar::sizeHint() const
{
    return {QWidget::sizeHint().width(), QFontMetrics(font()).height() + 2 * kBorder + 3};
}
