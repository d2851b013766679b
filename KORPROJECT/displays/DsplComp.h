#pragma once

#include "PLATFORM/geometry/Geometry.h"
#include "VASKO32/value/VkValue.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class CDC;
class RbUnit;

// Capability bits: a composite forwards an operation only to children that
// have its bit.
constexpr uint16_t kCapValue = 1;
constexpr uint16_t kCapDisplayType = 2;
constexpr uint16_t kCapUnit = 4;
constexpr uint16_t kCapText = 8;

// A node of a display's tree of windows. The component object outlives its
// window: Destroy only hides and detaches the widget, and Qt's parent
// ownership never deletes a component (its owner does). Everything runs on
// the GUI thread. Operations return 0 or 1 and report only through traces.
class DsplComp : public QWidget {
public:
    DsplComp();
    ~DsplComp() override;

    virtual int Create();
    virtual int Show();
    virtual int Hide();
    virtual int Destroy();
    virtual int SetUnit(RbUnit* unit);
    virtual RbUnit* GetUnit();
    virtual void SetNbOfValues(int n);
    virtual void ResetValues();
    virtual int SetDisplayType(int type) = 0;
    virtual int SetText(const char* text) = 0;
    // Events climb to the parent component unchanged; the top one drops them.
    virtual int NotifyAction(DsplComp* sender);
    virtual int OnElemLButtonDown(int x, int y, DsplComp* source);
    virtual int OnElemRButtonDown(int x, int y, DsplComp* source);
    virtual int OnElemLButtonDblClk(int x, int y, DsplComp* source);

    int GetId() const { return m_id; }
    void SetParent(DsplComp* parent) { m_parent = parent; }
    DsplComp* GetParent() const { return m_parent; }
    // The window a component without parent component (a display manager)
    // lives in.
    void SetHostWindow(QWidget* host) { m_host = host; }
    void SetRect(const CRect& rect) { m_rect = rect; }
    void GetRect(CRect& rect) const { rect = m_rect; }
    void SetRelRect(const CRect& rect) { m_relRect = rect; }
    void GetRelRect(CRect& rect) const { rect = m_relRect; }
    int IsCreated() const { return m_created; }
    int IsVisible() const { return m_visible; }
    void SetBorder(int width, int sunken);
    void SetCapabilities(uint16_t caps) { m_caps = caps; }
    int HasCapability(int mask) const { return mask & m_caps; }
    void SetComposite(int composite) { m_composite = composite; }
    int IsComposite() const { return m_composite; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    // Stores the value, growing the array to hold the index.
    int SetValue(const VkValue& value, int index, int redraw);
    // The kept value in the shown unit, at single precision; a default value
    // for an index outside the array.
    VkValue GetValue(int index) const;
    // Draws the frame into the client area and returns the rectangle inside it.
    CRect Draw3DFrame(CDC* dc);

    // The client area, in client coordinates; a composite's frame lies
    // outside it.
    CRect ClientRect() const;

    // For tests: the id counter as if that many components had been made.
    static void SetIdCounter(int value);

protected:
    // Width of the frame around the client area: 0 for a plain component.
    virtual int FrameWidth() const { return 0; }
    // The widget's parent: the parent component's widget, or the host.
    QWidget* ParentWindow() const;
    bool HasParentWindow() const { return m_parent || m_host; }
    // Attaches the widget to the parent window at rect.
    void AttachWindow();
    // Repaints when shown; Qt always repaints the background too.
    void Invalidate();
    // The parent component's client origin inside its widget.
    QPoint ParentClientOrigin() const;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    int m_id;
    DsplComp* m_parent = nullptr;
    int m_created = 0;
    int m_visible = 0;
    CRect m_rect;
    CRect m_relRect;
    int m_border = 0;
    int m_sunken = 1;
    uint16_t m_caps = 15;
    int m_composite = 0;
    std::vector<VkValue> m_values;
    int m_nbOfValues = 0;
    int m_hasValue = 0;
    RbUnit* m_unit = nullptr;
    std::string m_name;

private:
    QWidget* m_host = nullptr;
};
