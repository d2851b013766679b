/*
 * Implements the base of a display's component tree: a window with an id, a rectangle, a border
 * and stored values. Create attaches the widget to its parent window, Show and Hide work only
 * after that, and Destroy detaches it while the object lives on. Values are kept as they arrive
 * and converted to the unit when read. Mouse events enter at the widget that was hit and climb
 * through the parent components.
 */
#include "KORPROJECT/displays/DsplComp.h"

#include "PLATFORM/gdi/Brush.h"
#include "PLATFORM/gdi/Pen.h"
#include "PLATFORM/ui/gdi/QtPainterDC.h"
#include "VASKO32/quantity/RbUnit.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstdlib>

namespace {

constexpr int kLastId = 32767;  // from here on every component gets this id
int g_idCounter = 0;

int NextId()
{
    // The first id is 1. Create, Show, Hide and Destroy refuse the id 0.
    if (g_idCounter < kLastId) ++g_idCounter;
    return g_idCounter;
}

const QColor kLightGrey(0xC0, 0xC0, 0xC0);

}  // namespace

DsplComp::DsplComp() : m_id(NextId())
{
    SetBorder(0, 1);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, kLightGrey);
    setPalette(background);
    setCursor(Qt::ArrowCursor);
    QWidget::hide();
}

DsplComp::~DsplComp() = default;

void DsplComp::SetIdCounter(int value)
{
    g_idCounter = value;
}

QWidget* DsplComp::ParentWindow() const
{
    return m_parent ? static_cast<QWidget*>(m_parent) : m_host;
}

QPoint DsplComp::ParentClientOrigin() const
{
    // Rectangles are relative to the parent's client area, while Qt places a child from the
    // widget's corner; the parent's frame makes up the difference.
    const int frame = m_parent ? m_parent->FrameWidth() : 0;
    return {frame, frame};
}

void DsplComp::AttachWindow()
{
    // Qt hides a widget whose parent changes, so showing it has to come after this call.
    QWidget::setParent(ParentWindow());
    setGeometry(QRect(QPoint(m_rect.left, m_rect.top) + ParentClientOrigin(), QSize(m_rect.Width(), m_rect.Height())));
}

// A leaf's window starts hidden.
int DsplComp::Create()
{
    if (!HasParentWindow() || m_id == 0) return 0;
    // Destroy leaves m_visible as it was. Without this reset, Show on a window created again could
    // return 1 without showing anything.
    m_visible = 0;
    AttachWindow();
    // An explicitly hidden child stays hidden when Qt shows its parent.
    QWidget::hide();
    m_created = 1;
    return 1;
}

int DsplComp::Show()
{
    if (!HasParentWindow() || m_id == 0 || !m_created) return 0;
    if (m_visible) return 1;
    QWidget::show();
    m_visible = 1;
    return 1;
}

int DsplComp::Hide()
{
    if (!HasParentWindow() || m_id == 0 || !m_created) return 0;
    if (!m_visible) return 1;
    QWidget::hide();
    m_visible = 0;
    return 1;
}

int DsplComp::Destroy()
{
    if (!HasParentWindow() || m_id == 0) return 0;
    if (!m_created) return 1;
    QWidget::hide();
    // Once detached, the widget is no longer deleted together with its former parent window.
    QWidget::setParent(nullptr);
    m_created = 0;
    return 1;
}

void DsplComp::Invalidate()
{
    if (m_created && m_visible) update();
}

void DsplComp::SetBorder(int width, int sunken)
{
    if (width == m_border && sunken == m_sunken) return;
    m_border = width;
    m_sunken = sunken;
    Invalidate();
}

int DsplComp::SetUnit(RbUnit* unit)
{
    // The stored values need no conversion here, since GetValue applies the unit on each read. The
    // pointer is not copied from, so the unit must outlive its use.
    m_unit = unit;
    Invalidate();
    return 1;
}

RbUnit* DsplComp::GetUnit()
{
    return m_unit;
}

void DsplComp::SetNbOfValues(int n)
{
    m_nbOfValues = n;
    // Zero or a negative count empties the array. SetValue may later grow it beyond m_nbOfValues,
    // which keeps the number given here.
    m_values.resize(n > 0 ? static_cast<size_t>(n) : 0);
}

// A plain component keeps its values and m_hasValue.
void DsplComp::ResetValues() {}

int DsplComp::SetValue(const VkValue& value, int index, int redraw)
{
    if (index < 0) return 0;
    if (static_cast<size_t>(index) >= m_values.size()) m_values.resize(static_cast<size_t>(index) + 1);
    m_values[static_cast<size_t>(index)] = value;
    m_hasValue = 1;
    if (redraw) Invalidate();
    return 1;
}

VkValue DsplComp::GetValue(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_values.size()) return VkValue();
    const VkValue& kept = m_values[static_cast<size_t>(index)];
    const double shown = m_unit ? m_unit->FromSi(kept.GetValue()) : kept.GetValue();
    return VkValue(static_cast<float>(shown), kept.GetTimestamp());
}

int DsplComp::NotifyAction(DsplComp* sender)
{
    return m_parent ? m_parent->NotifyAction(sender) : 0;
}

int DsplComp::OnElemLButtonDown(int x, int y, DsplComp* source)
{
    // The coordinates are not translated on the way up: they stay relative to the client area of
    // source.
    return m_parent ? m_parent->OnElemLButtonDown(x, y, source) : 0;
}

int DsplComp::OnElemRButtonDown(int x, int y, DsplComp* source)
{
    return m_parent ? m_parent->OnElemRButtonDown(x, y, source) : 0;
}

int DsplComp::OnElemLButtonDblClk(int x, int y, DsplComp* source)
{
    return m_parent ? m_parent->OnElemLButtonDblClk(x, y, source) : 0;
}

CRect DsplComp::ClientRect() const
{
    const int w = m_created ? width() : m_rect.Width();
    const int h = m_created ? height() : m_rect.Height();
    const int frame = FrameWidth();
    // A width of 100 with a frame of 4 leaves 92; a widget smaller than its frame gives 0, not a
    // negative size.
    return {0, 0, std::max(0, w - 2 * frame), std::max(0, h - 2 * frame)};
}

CRect DsplComp::Draw3DFrame(CDC* dc)
{
    CRect rc = ClientRect();
    if (m_border == 0) return rc;
    // The size of m_border is the thickness; a negative sign only leaves out the black outer line.
    const int n = std::abs(m_border);
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen grey(PS_SOLID, 1, RGB(0x80, 0x80, 0x80));
    CPen white(PS_SOLID, 1, RGB(0xFF, 0xFF, 0xFF));
    CBrush none;
    none.CreateStockObject(NULL_BRUSH);
    CPen* oldPen = dc->SelectObject(&black);
    CBrush* oldBrush = dc->SelectObject(&none);
    if (m_border > 0) dc->Rectangle(rc);
    if (n > 1) {
        // Right and bottom edges in the first pen, left and top in the second.
        CPen* first = m_sunken ? &white : &grey;
        CPen* second = m_sunken ? &grey : &white;
        dc->SelectObject(first);
        // Each round draws one ring further in. For a 100 by 50 client area, i = 1 runs from
        // (98,1) down to (98,48), left to (1,48), then in the second pen up to (1,1) and back to
        // (98,1).
        for (int i = 1; i < n; ++i) {
            dc->MoveTo(rc.right - 1 - i, rc.top + i);
            dc->LineTo(rc.right - 1 - i, rc.bottom - 1 - i);
            dc->LineTo(rc.left + i, rc.bottom - 1 - i);
            dc->SelectObject(second);
            dc->LineTo(rc.left + i, rc.top + i);
            dc->LineTo(rc.right - 1 - i, rc.top + i);
            dc->SelectObject(first);
        }
    }
    // The local pens and brush must leave the DC before they are destroyed.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    return {rc.left + n, rc.top + n, rc.right - n, rc.bottom - n};
}

void DsplComp::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QtPainterDC dc(&painter);
    Draw3DFrame(&dc);
}

void DsplComp::mousePressEvent(QMouseEvent* event)
{
    // Subtracting the frame turns widget coordinates into client coordinates; a point on the frame
    // can become negative.
    const QPoint at = event->position().toPoint() - QPoint(FrameWidth(), FrameWidth());
    if (event->button() == Qt::LeftButton) OnElemLButtonDown(at.x(), at.y(), this);
    if (event->button() == Qt::RightButton) OnElemRButtonDown(at.x(), at.y(), this);
    event->accept();  // handled here; Qt would hand it on to the parent widget
}

void DsplComp::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint() - QPoint(FrameWidth(), FrameWidth());
    // Qt's default handler would call mousePressEvent, reporting a second button press for the
    // same double click.
    if (event->button() == Qt::LeftButton) OnElemLButtonDblClk(at.x(), at.y(), this);
    event->accept();
}
