/*
 * Paints a picture tree into a filled rectangle. Copies point to one counted DrawingImp: each
 * Drawing adds a reference when it takes the pointer and drops it on destruction or reassignment,
 * and the last one out deletes the tree.
 */
#include "WVS/print/Drawing.h"

#include "PLATFORM/gdi/DC.h"
#include "WVS/print/GraphicObject.h"

#include <cstdlib>

DrawingImp::DrawingImp(VkGObject* root) : m_root(root) {}

DrawingImp::~DrawingImp() = default;

Drawing::Drawing(VkGObject* root, int width, int height, LineAttribute attribute)
    : Line("", attribute), m_width(width), m_height(height), m_imp(new DrawingImp(root))
{
    // The count starts at 0, so this makes the new drawing its first user.
    m_imp->AddRef();
}

Drawing::Drawing(const Drawing& other)
    : Line(other), m_width(other.m_width), m_height(other.m_height), m_imp(other.m_imp)
{
    m_imp->AddRef();
}

Drawing& Drawing::operator=(const Drawing& other)
{
    if (this != &other) {
        other.m_imp->AddRef();  // first, so that sharing one tree never deletes it
        // Gives up the old tree while m_imp still points to it.
        Drop();
        Line::operator=(other);
        m_width = other.m_width;
        m_height = other.m_height;
        m_imp = other.m_imp;
    }
    return *this;
}

Drawing::~Drawing()
{
    Drop();
}

void Drawing::Drop()
{
    if (m_imp->Release() == 0) delete m_imp;
}

std::unique_ptr<Line> Drawing::Clone() const
{
    return std::make_unique<Drawing>(*this);
}

CSize Drawing::Size(CDC*)
{
    return {std::abs(m_width), std::abs(m_height)};
}

CSize Drawing::Print(CDC* dc, int x, int y)
{
    if (dc) {
        CRect area(x, y, x + m_width, y + m_height);
        // The background is filled even when there is no tree to draw.
        dc->FillRect(area);
        if (VkGObject* root = m_imp->GetObject()) root->Draw(dc, &area);
    }
    return Size(dc);
}
