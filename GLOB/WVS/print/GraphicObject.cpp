/*
 * Draws a tree in which a group maps its box into the rectangle it is given and passes the result
 * to its members, while a font is looked up the other way, through the parents.
 */
#include "WVS/print/GraphicObject.h"

VkGObject::VkGObject(VkGBoundingBox* box) : m_box(box ? box : new VkGBoundingBox(0, 0, 1, 1)) {}

VkGObject::~VkGObject() = default;

CFont* VkGObject::GetFont() const
{
    if (m_font) return m_font;
    return m_parent ? m_parent->GetFont() : nullptr;
}

VkGObject* VkGObject::GetComp(uint32_t id)
{
    return m_id == id ? this : nullptr;
}

void VkGObject::Draw(CDC*, CRect*) {}

void VkCompositeGObject::Add(VkGObject* member)
{
    if (!member) return;
    member->SetParent(this);
    m_members.emplace_back(member);
}

VkGObject* VkCompositeGObject::GetComp(uint32_t id)
{
    if (GetID() == id) return this;
    for (const auto& member : m_members)
        if (VkGObject* found = member->GetComp(id)) return found;
    return nullptr;
}

void VkCompositeGObject::Draw(CDC* dc, CRect* rect)
{
    if (!dc || !rect) return;
    for (const auto& member : m_members) {
        // Computed anew for each member, since Draw gets a pointer it may write through.
        CRect inner = GetBoundingBox().MakeAsInnerOf(rect);
        member->BaseDraw(dc, &inner);
    }
}
