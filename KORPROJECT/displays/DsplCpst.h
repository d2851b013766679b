#pragma once

#include "KORPROJECT/displays/DsplComp.h"

#include <memory>
#include <string>
#include <vector>

// A composite's entry for one child. The entry does not own the element.
class CDsplEleInfo {
public:
    CDsplEleInfo(const std::string& name, DsplComp* elem, int id) : m_name(name), m_elem(elem), m_id(id) {}

    std::string m_name;
    DsplComp* m_elem;
    int m_id;  // the element's id when it was added
};

// An inner node of a display tree: keeps its children in insertion order,
// forwards configuration to them, lays them out in proportion to its client
// area and lets the user size it by its frame, a 1 px border around a 3 px
// band. Its destructor drops the entries and detaches the children's windows;
// the children themselves belong to their creators.
class DsplCpst : public DsplComp {
public:
    DsplCpst();
    ~DsplCpst() override;

    int Create() override;
    int Show() override;
    int Hide() override;
    int Destroy() override;
    int SetUnit(RbUnit* unit) override;
    void ResetValues() override;
    int SetDisplayType(int type) override;
    int SetText(const char* text) override;

    // rect is in thousandths of this composite's client area. Returns the
    // element's id.
    int AddDspl(DsplComp* elem, const std::string& name, const CRect& rect);
    int AddDspl(DsplComp* elem, const std::string& name, int left, int top, int right, int bottom);

    // Drops this composite's subtree of entries and unhooks it from its parent.
    int DelDspl();
    int DelDspl(const std::string& name);
    int DelDspl(int id);

    // By a direct child's name or id; the child must exist.
    int CreateDspl(const std::string& name);
    int CreateDspl(int id);
    int ShowDspl(const std::string& name);
    int ShowDspl(int id);
    int HideDspl(const std::string& name);
    int HideDspl(int id);
    int DestroyDspl(const std::string& name);
    int DestroyDspl(int id);

    DsplComp* FindDspl(const std::string& name) const;
    DsplComp* FindDsplById(int id) const;
    int IndexOfId(int id) const;
    int IndexOfName(const std::string& name) const;
    DsplComp* FindDeepById(int id) const;
    DsplComp* FindDeepByName(const std::string& name) const;
    // The child hit by the point, searched depth levels down; this composite
    // for depth 0, null when no child is hit.
    DsplComp* ChildFromPoint(int x, int y, int depth);
    void Layout();
    int SetValue(const VkValue& value, int index, int redraw);

    int GetCount() const { return static_cast<int>(m_children.size()); }
    // The child entered at that place; the index must be valid.
    DsplComp* ChildAt(int index) const { return m_children[static_cast<size_t>(index)]->m_elem; }

    // Width of the border and the sizing band around the client area.
    static constexpr int kFrameWidth = 4;

protected:
    int FrameWidth() const override { return kFrameWidth; }
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Removes the entry holding this very element, if there is one.
    void RemoveEntryOf(const DsplComp* elem);
    // Takes rect and relRect from where the window now is, when that is not
    // where Layout put it, then lays the children out.
    void FollowWindow();
    bool InSizingBand(const QPoint& at) const;
    // The largest geometry inside the parent's client area.
    QRect Bounds() const;
    void DetachChildWindows();

    std::vector<std::unique_ptr<CDsplEleInfo>> m_children;

    // Sizing by the frame: which edges move, where the drag began.
    struct Drag {
        bool left = false, top = false, right = false, bottom = false;
        QPoint start;
        QRect geometry;
    };
    std::unique_ptr<Drag> m_drag;
};
