/*
 * Implements a component that contains other components. An ordered list of entries records each
 * child with its name and id; operations run over that list, some only for children with the
 * matching capability, and go down through nested composites. Children are placed in thousandths
 * of the client area: Layout turns these into pixels, and FollowWindow turns a moved or resized
 * window back into thousandths. The user can drag the frame to size the window, which reaches
 * FollowWindow through Qt's move and resize events.
 */
#include "KORPROJECT/displays/DsplCpst.h"

#include "KORPROJECT/displays/SysColors.h"
#include "PLATFORM/geometry/MulDiv.h"
#include "PLATFORM/ui/gdi/QtPainterDC.h"
#include "WVS/log/Log.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using zebutil::LogMsgLn;

namespace {

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// v within lo..hi; lo wins when the two cross.
int Within(int v, int lo, int hi)
{
    return std::max(lo, std::min(v, hi));
}

}  // namespace

DsplCpst::DsplCpst()
{
    m_composite = 1;
    setMouseTracking(true);  // the cursor shows where the frame sizes
}

DsplCpst::~DsplCpst()
{
    // Child windows are dealt with here because QWidget's destructor, which runs later, deletes
    // the remaining Qt children. The entry list would not name them all: DelDspl drops an entry
    // without detaching its window.
    m_children.clear();
    DetachChildWindows();
}

// Qt would delete child widgets with this one; they belong to their creators.
void DsplCpst::DetachChildWindows()
{
    for (QObject* child : children())
        if (auto* comp = dynamic_cast<DsplComp*>(child)) comp->QWidget::setParent(nullptr);
}

int DsplCpst::Create()
{
    if (!HasParentWindow() || m_id < 0) return 0;
    if (m_created) return 1;
    AttachWindow();
    QWidget::show();
    // Set before the children are created, when this widget is attached and can already serve as
    // their parent window. Leaf children stay hidden after their Create; composite children show
    // themselves.
    m_created = 1;
    m_visible = 1;
    for (const auto& entry : m_children) entry->m_elem->Create();
    return 1;
}

int DsplCpst::Show()
{
    if (!HasParentWindow() || m_id < 0) return 0;
    // Showing a composite that has no window yet creates it first, whereas a leaf refuses.
    if (!m_created && !Create()) return 0;
    QWidget::show();
    m_visible = 1;
    for (const auto& entry : m_children) entry->m_elem->Show();
    return 1;
}

int DsplCpst::Hide()
{
    if (!HasParentWindow() || m_id < 0) return 0;
    if (!m_created) return Create();
    if (isHidden()) return 0;
    QWidget::hide();
    m_visible = 0;
    for (const auto& entry : m_children) entry->m_elem->Hide();
    return 1;
}

// The child windows go with this one.
int DsplCpst::Destroy()
{
    if (!HasParentWindow() || m_id < 0 || !m_created) return 0;
    QWidget::hide();
    // The children keep m_created and remain Qt children of this widget. A later Create calls
    // theirs again: a composite child returns at once, a leaf places itself anew and hidden.
    QWidget::setParent(nullptr);
    m_created = 0;
    return 1;
}

int DsplCpst::SetUnit(RbUnit* unit)
{
    if (!HasParentWindow() || m_id < 0) return 0;
    // The unit goes to the children only; the composite's own m_unit is not set.
    for (const auto& entry : m_children)
        if (entry->m_elem->HasCapability(kCapUnit)) entry->m_elem->SetUnit(unit);
    return 1;
}

void DsplCpst::ResetValues()
{
    // Reaches every child, with no check of capabilities or parent window.
    for (const auto& entry : m_children) entry->m_elem->ResetValues();
}

int DsplCpst::SetDisplayType(int type)
{
    if (!HasParentWindow() || m_id < 0) return 0;
    for (const auto& entry : m_children)
        if (entry->m_elem->HasCapability(kCapDisplayType)) entry->m_elem->SetDisplayType(type);
    return 1;
}

int DsplCpst::SetText(const char* text)
{
    if (!HasParentWindow() || m_id < 0) return 0;
    for (const auto& entry : m_children)
        if (entry->m_elem->HasCapability(kCapText)) entry->m_elem->SetText(text);
    return 1;
}

int DsplCpst::SetValue(const VkValue& value, int index, int redraw)
{
    if (!HasParentWindow() || m_id < 0) return 0;
    for (const auto& entry : m_children) {
        DsplComp* child = entry->m_elem;
        if (!child->HasCapability(kCapValue)) continue;
        // SetValue is not virtual in DsplComp, so without the cast a composite child would store
        // the value itself instead of handing it to its children.
        if (child->IsComposite())
            static_cast<DsplCpst*>(child)->SetValue(value, index, redraw);
        else
            child->SetValue(value, index, redraw);
    }
    // The children's results are not collected: 1 comes back even if no child takes values.
    return 1;
}

int DsplCpst::AddDspl(DsplComp* elem, const std::string& name, const CRect& rect)
{
    // The entry records the id as it is now. Neither names nor ids are checked for duplicates;
    // lookups return the first match in the order of adding.
    m_children.push_back(std::make_unique<CDsplEleInfo>(name, elem, elem->GetId()));
    elem->SetParent(this);
    // The rectangle is in thousandths of this client area. Pixels follow when Layout runs, and the
    // child's window when its Create runs.
    elem->SetRelRect(rect);
    return elem->GetId();
}

int DsplCpst::AddDspl(DsplComp* elem, const std::string& name, int left, int top, int right, int bottom)
{
    return AddDspl(elem, name, CRect(left, top, right, bottom));
}

void DsplCpst::RemoveEntryOf(const DsplComp* elem)
{
    const auto entry = std::find_if(m_children.begin(), m_children.end(),
                                    [elem](const auto& e) { return e->m_elem == elem; });
    if (entry != m_children.end()) m_children.erase(entry);
}

// Unhooking from the parent goes by this very component, not by id: ids
// stop at 32767 and may be shared.
int DsplCpst::DelDspl()
{
    LogMsgLn("Start [%d]DsplCpst::DelDspl()", m_id);
    LogMsgLn("\tID=%d", m_id);
    if (!HasParentWindow() || m_id < 0) return 1;
    LogMsgLn("\tdelete %d DsplElem", GetCount());
    for (size_t i = 0; i < m_children.size();) {
        LogMsgLn("\t\tdelete DsplElem[%d]", static_cast<int>(i));
        DsplComp* child = m_children[i]->m_elem;
        // A composite child erases its own entry from this list during its DelDspl, and the next
        // entry moves into its place. With leaf A, composite B and leaf C, i passes A, stays at 1
        // while B goes, then finds C there. Leaves keep their entries until the second loop.
        const size_t before = m_children.size();
        if (child->IsComposite()) static_cast<DsplCpst*>(child)->DelDspl();
        if (m_children.size() == before) ++i;  // a composite child removed its own entry
    }
    LogMsgLn("\tdelete %d DsplEleInfo", GetCount());
    for (int i = 0; !m_children.empty(); ++i) {
        LogMsgLn("\t\tdelete DsplEleInfo[%d]", i);
        m_children.erase(m_children.begin());
    }
    // This is what shortens the parent's list during the loop above. After DelDspl by id or name
    // the entry is already gone, and the search simply finds nothing.
    if (m_parent && m_parent->IsComposite()) static_cast<DsplCpst*>(m_parent)->RemoveEntryOf(this);
    LogMsgLn("End [%d]DsplCpst::DelDspl()=TRUE", m_id);
    return 1;
}

int DsplCpst::DelDspl(int id)
{
    LogMsgLn("Start DsplCpst::DelDspl(%d)", id);
    const int index = IndexOfId(id);
    if (index < 0) return 0;
    LogMsgLn("\tdelete CDsplEleInfo %d", index);
    // The pointer is taken out first, because erasing destroys the entry that holds it.
    DsplComp* elem = m_children[static_cast<size_t>(index)]->m_elem;
    m_children.erase(m_children.begin() + index);
    if (!elem->IsComposite()) return 1;
    LogMsgLn("\tdelete DsplCpst");
    return static_cast<DsplCpst*>(elem)->DelDspl();
}

int DsplCpst::DelDspl(const std::string& name)
{
    LogMsgLn("Start DsplCpst::DelDspl(%s)", name.c_str());
    const int index = IndexOfName(name);
    if (index < 0) return 0;
    DsplComp* elem = m_children[static_cast<size_t>(index)]->m_elem;
    // The entry is erased before the subtree is taken apart, as in the removal by id.
    m_children.erase(m_children.begin() + index);
    return elem->IsComposite() ? static_cast<DsplCpst*>(elem)->DelDspl() : 1;
}

// These shortcuts look among the direct children only, and the name or id must belong to one of
// them. For deeper components, use FindDeepByName or FindDeepById first.
int DsplCpst::CreateDspl(const std::string& name) { return FindDspl(name)->Create(); }
int DsplCpst::CreateDspl(int id) { return FindDsplById(id)->Create(); }
int DsplCpst::ShowDspl(const std::string& name) { return FindDspl(name)->Show(); }
int DsplCpst::ShowDspl(int id) { return FindDsplById(id)->Show(); }
int DsplCpst::HideDspl(const std::string& name) { return FindDspl(name)->Hide(); }
int DsplCpst::HideDspl(int id) { return FindDsplById(id)->Hide(); }
int DsplCpst::DestroyDspl(const std::string& name) { return FindDspl(name)->Destroy(); }
int DsplCpst::DestroyDspl(int id) { return FindDsplById(id)->Destroy(); }

int DsplCpst::IndexOfId(int id) const
{
    // Compares the ids recorded in the entries. Components that share the id 32767 cannot be told
    // apart here; the one added first is found.
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i]->m_id == id) return static_cast<int>(i);
    return -1;
}

int DsplCpst::IndexOfName(const std::string& name) const
{
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i]->m_name == name) return static_cast<int>(i);
    return -1;
}

DsplComp* DsplCpst::FindDspl(const std::string& name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? nullptr : m_children[static_cast<size_t>(index)]->m_elem;
}

DsplComp* DsplCpst::FindDsplById(int id) const
{
    const int index = IndexOfId(id);
    return index < 0 ? nullptr : m_children[static_cast<size_t>(index)]->m_elem;
}

DsplComp* DsplCpst::FindDeepById(int id) const
{
    // Searches depth first: a child, then everything below it, then the next child. A match inside
    // the first child therefore wins over a later sibling with the same id.
    for (const auto& entry : m_children) {
        if (entry->m_id == id) return entry->m_elem;
        if (entry->m_elem->IsComposite())
            if (DsplComp* found = static_cast<DsplCpst*>(entry->m_elem)->FindDeepById(id)) return found;
    }
    return nullptr;
}

DsplComp* DsplCpst::FindDeepByName(const std::string& name) const
{
    // Visits in the same order as FindDeepById, so a duplicate name resolves to the first one met
    // on that path.
    for (const auto& entry : m_children) {
        if (entry->m_name == name) return entry->m_elem;
        if (entry->m_elem->IsComposite())
            if (DsplComp* found = static_cast<DsplCpst*>(entry->m_elem)->FindDeepByName(name)) return found;
    }
    return nullptr;
}

DsplComp* DsplCpst::ChildFromPoint(int x, int y, int depth)
{
    // Depth counts the levels still to descend. With 1, a composite child under the point is
    // returned itself; a negative depth never reaches 0 and descends until a leaf is hit or
    // nothing is.
    if (depth == 0) return this;
    for (const auto& entry : m_children) {
        CRect r;
        entry->m_elem->GetRect(r);
        // Right and bottom edges are outside, so of two adjoining children only one contains a
        // point on their common edge. Where children overlap, the one added first wins.
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
        if (!entry->m_elem->IsComposite()) return entry->m_elem;
        return static_cast<DsplCpst*>(entry->m_elem)->ChildFromPoint(x - r.left, y - r.top, depth - 1);
    }
    return nullptr;
}

// Only a created composite has a client area to lay out in.
void DsplCpst::Layout()
{
    if (!m_created) return;
    const CRect client = ClientRect();
    // 64-bit widths keep the products below from overflowing before the division.
    const int64_t cw = client.Width();
    const int64_t ch = client.Height();
    for (const auto& entry : m_children) {
        DsplComp* child = entry->m_elem;
        CRect rel;
        child->GetRelRect(rel);
        // Thousandths become pixels, rounded toward zero: in a client area 400 wide, 250 to 500
        // gives 100 to 200.
        const CRect placed(int(cw * rel.left / 1000), int(ch * rel.top / 1000), int(cw * rel.right / 1000),
                           int(ch * rel.bottom / 1000));
        // Must precede setGeometry. FollowWindow, called through the child's resize or move event,
        // then finds its rectangle unchanged and leaves the thousandths alone; otherwise rounding
        // would alter them with each layout.
        child->SetRect(placed);
        const QRect geometry(QPoint(placed.left, placed.top) + QPoint(kFrameWidth, kFrameWidth),
                             QSize(placed.Width(), placed.Height()));
        if (child->IsCreated() && child->geometry() != geometry) child->setGeometry(geometry);
        // Called directly as well, because a child whose geometry stayed the same gets no event
        // that would lay out its own children.
        if (child->IsComposite()) static_cast<DsplCpst*>(child)->Layout();
    }
}

void DsplCpst::FollowWindow()
{
    const QRect at = geometry().translated(-ParentClientOrigin());
    // Right and bottom are computed from the size, since QRect's own right() and bottom() lie one
    // pixel inside.
    const CRect now(at.left(), at.top(), at.left() + at.width(), at.top() + at.height());
    if (now != m_rect && m_parent) {
        m_rect = now;
        const CRect parent = m_parent->ClientRect();
        // The reverse of Layout: 100 to 200 in a parent client area 400 wide becomes 250 to 500.
        // Later parent resizes then keep the place the user chose.
        m_relRect = {MulDiv(now.left, 1000, parent.Width()), MulDiv(now.top, 1000, parent.Height()),
                     MulDiv(now.right, 1000, parent.Width()), MulDiv(now.bottom, 1000, parent.Height())};
    }
    Layout();
}

void DsplCpst::resizeEvent(QResizeEvent* event)
{
    DsplComp::resizeEvent(event);
    // Geometry set while the window is still being attached must not overwrite the relative
    // rectangle.
    if (m_created) FollowWindow();
}

void DsplCpst::moveEvent(QMoveEvent* event)
{
    DsplComp::moveEvent(event);
    if (m_created) FollowWindow();
}

void DsplCpst::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect outer = rect();
    painter.fillRect(outer, ToQColor(GetSysColor(COLOR_3DFACE)));
    painter.setPen(Qt::black);
    // Qt draws an outline one pixel beyond the given width and height, so the rectangle is reduced
    // to stay inside the widget.
    painter.drawRect(outer.adjusted(0, 0, -1, -1));
    const CRect client = ClientRect();
    // Set while coordinates are still those of the widget; it keeps the drawing below off the
    // sizing frame.
    painter.setClipRect(QRect(kFrameWidth, kFrameWidth, client.Width(), client.Height()));
    painter.fillRect(QRect(kFrameWidth, kFrameWidth, client.Width(), client.Height()), palette().window());
    // Viewport and window have the same size, so this only shifts the origin: client point (0,0)
    // lands just inside the frame, where Draw3DFrame expects it.
    painter.setViewport(kFrameWidth, kFrameWidth, width(), height());
    painter.setWindow(0, 0, width(), height());
    QtPainterDC dc(&painter);
    Draw3DFrame(&dc);
}

bool DsplCpst::InSizingBand(const QPoint& at) const
{
    return !rect().adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth).contains(at);
}

QRect DsplCpst::Bounds() const
{
    // Bounds are in the coordinates of geometry(). Without a parent component the host's whole
    // area counts; without any parent widget, the current geometry, which then cannot grow.
    if (!m_parent) return parentWidget() ? parentWidget()->rect() : geometry();
    const CRect client = m_parent->ClientRect();
    return QRect(ParentClientOrigin(), QSize(client.Width(), client.Height()));
}

void DsplCpst::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Presses inside the client area and other buttons are ordinary component events and climb to
    // the parents.
    if (event->button() != Qt::LeftButton || !InSizingBand(at)) {
        DsplComp::mousePressEvent(event);
        return;
    }
    m_drag = std::make_unique<Drag>();
    // Near a corner two flags are set, so both edges move together.
    m_drag->left = at.x() < kFrameWidth;
    m_drag->top = at.y() < kFrameWidth;
    m_drag->right = at.x() >= width() - kFrameWidth;
    m_drag->bottom = at.y() >= height() - kFrameWidth;
    // Global coordinates are used because the widget itself moves when its left or top edge is
    // dragged, which would shift local positions.
    m_drag->start = event->globalPosition().toPoint();
    m_drag->geometry = geometry();
    event->accept();
}

// The frame follows the mouse but stays inside the parent's client area.
void DsplCpst::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (!m_drag) {
        const bool horizontal = at.x() < kFrameWidth || at.x() >= width() - kFrameWidth;
        const bool vertical = at.y() < kFrameWidth || at.y() >= height() - kFrameWidth;
        // Matters only in corners. Top left gives true and true, bottom right false and false:
        // equal, so the falling diagonal. The other two corners differ and get the rising one.
        const bool falling = (at.x() < kFrameWidth) == (at.y() < kFrameWidth);
        setCursor(horizontal && vertical ? (falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor)
                  : horizontal           ? Qt::SizeHorCursor
                  : vertical             ? Qt::SizeVerCursor
                                         : Qt::ArrowCursor);
        event->accept();
        return;
    }
    const QPoint delta = event->globalPosition().toPoint() - m_drag->start;
    const QRect bounds = Bounds();
    // Leaves room for the frame on both sides, so the client area shrinks to zero at most.
    const int minimum = 2 * kFrameWidth;
    // Starts from the geometry at the press and applies the whole distance each time, so limits
    // met on the way do not add up to an offset from the mouse.
    QRect g = m_drag->geometry;
    // QRect's right edge is inclusive, hence the + 1. With a right edge of 99 and a minimum of 8,
    // left stops at 92, leaving the eight pixels 92 to 99.
    if (m_drag->left) g.setLeft(Within(g.left() + delta.x(), bounds.left(), g.right() + 1 - minimum));
    if (m_drag->top) g.setTop(Within(g.top() + delta.y(), bounds.top(), g.bottom() + 1 - minimum));
    if (m_drag->right) g.setRight(Within(g.right() + delta.x(), g.left() + minimum - 1, bounds.right()));
    if (m_drag->bottom) g.setBottom(Within(g.bottom() + delta.y(), g.top() + minimum - 1, bounds.bottom()));
    // The resulting move and resize events run FollowWindow, which updates the relative rectangle
    // and lays out the children during the drag.
    setGeometry(g);
    event->accept();
}

void DsplCpst::mouseReleaseEvent(QMouseEvent* event)
{
    // Without a drag record, mouse moves go back to choosing the cursor. Releasing any button ends
    // the drag.
    m_drag.reset();
    event->accept();
}
