#pragma once

#include "PLATFORM/geometry/Geometry.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

// Pane styles.
constexpr uint32_t SBPS_NORMAL = 0x0000;
constexpr uint32_t SBPS_NOBORDERS = 0x0100;
constexpr uint32_t SBPS_POPOUT = 0x0200;
constexpr uint32_t SBPS_DISABLED = 0x04000000;
constexpr uint32_t SBPS_STRETCH = 0x08000000;  // takes the width the others leave

// A status bar of panes from left to right, each with an id, a style, a
// width and a text. It draws nothing itself: derived bars paint the panes.
class CStatusBar : public QWidget {
public:
    explicit CStatusBar(QWidget* parent = nullptr);

    // One normal pane per id, as wide as its id's text would need: here 0
    // until SetPaneInfo sets a width.
    bool SetIndicators(const uint32_t* ids, int count);
    void SetPaneInfo(int index, uint32_t id, uint32_t style, int width);
    void GetPaneInfo(int index, uint32_t& id, uint32_t& style, int& width) const;
    // The pane's rectangle in the bar's client coordinates; empty for an
    // invalid index.
    void GetItemRect(int index, CRect* rect) const;
    bool SetPaneText(int index, const std::string& text, bool update = true);
    std::string GetPaneText(int index) const;
    int GetCount() const { return static_cast<int>(m_panes.size()); }

    // Hides the bar and takes it from its parent window.
    virtual bool DestroyWindow();

    QSize sizeHint() const override;

    // Space around and between panes.
    static constexpr int kBorder = 2;

private:
    struct Pane {
        uint32_t id = 0;
        uint32_t style = SBPS_NORMAL;
        int width = 0;
        std::string text;
    };
    bool Valid(int index) const { return index >= 0 && index < GetCount(); }

    std::vector<Pane> m_panes;
};
