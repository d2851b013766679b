#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"
#include "PLATFORM/geometry/Geometry.h"
#include "WVS/print/GraphicBoundingBox.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDC;
class CFont;

// A node of a picture tree, placed by its bounding box inside whatever
// rectangle it is drawn into, so one tree draws at any size.
class ZEB_EXPORT VkGObject : public CObject {
public:
    virtual ~VkGObject();
    VkGObject(const VkGObject&) = delete;
    VkGObject& operator=(const VkGObject&) = delete;

    uint32_t GetID() const { return m_id; }
    void SetID(uint32_t id) { m_id = id; }
    VkGObject* GetParent() const { return m_parent; }
    void SetParent(VkGObject* parent) { m_parent = parent; }
    const VkGBoundingBox& GetBoundingBox() const { return *m_box; }

    // The font is not owned; without one of its own an object uses its parent's.
    void SetFont(CFont* font) { m_font = font; }
    CFont* GetFont() const;

    virtual int IsComposite() const { return 0; }
    // This object when its id matches, else null.
    virtual VkGObject* GetComp(uint32_t id);
    // Draws into rect, which stands for the box coordinates 0 to 1.
    virtual void Draw(CDC* dc, CRect* rect);

protected:
    friend class VkCompositeGObject;  // draws its members through BaseDraw

    // Takes the box; null gives the full box (0, 0, 1, 1).
    explicit VkGObject(VkGBoundingBox* box = nullptr);
    void BaseDraw(CDC* dc, CRect* rect) { Draw(dc, rect); }

private:
    uint32_t m_id = 0;
    VkGObject* m_parent = nullptr;
    std::unique_ptr<VkGBoundingBox> m_box;
    CFont* m_font = nullptr;
};

// A group: its members are placed relative to the group's own box.
class ZEB_EXPORT VkCompositeGObject : public VkGObject {
public:
    explicit VkCompositeGObject(VkGBoundingBox* box = nullptr) : VkGObject(box) {}

    // Takes ownership of the member and makes this group its parent.
    void Add(VkGObject* member);

    int IsComposite() const override { return 1; }
    // This group when its id matches, else the first match among the members at any depth.
    VkGObject* GetComp(uint32_t id) override;
    void Draw(CDC* dc, CRect* rect) override;

private:
    std::vector<std::unique_ptr<VkGObject>> m_members;
};
