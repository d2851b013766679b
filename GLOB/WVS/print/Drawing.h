#pragma once

#include "WVS/print/Line.h"

class VkGObject;

// The shared part of a drawing: owns the picture tree and counts its users.
class ZEB_EXPORT DrawingImp {
public:
    explicit DrawingImp(VkGObject* root);
    virtual ~DrawingImp();
    DrawingImp(const DrawingImp&) = delete;
    DrawingImp& operator=(const DrawingImp&) = delete;

    void AddRef() { ++m_refs; }
    int Release() { return --m_refs; }  // the new count
    int GetRef() const { return m_refs; }
    VkGObject* GetObject() const { return m_root.get(); }

private:
    int m_refs = 0;
    std::unique_ptr<VkGObject> m_root;
};

// A line that is a picture tree drawn into a white rectangle of a fixed size
// in logical units; copies share the tree.
class ZEB_EXPORT Drawing : public Line {
public:
    // Takes ownership of the tree.
    Drawing(VkGObject* root, int width, int height, LineAttribute attribute);
    Drawing(const Drawing& other);
    Drawing& operator=(const Drawing& other);
    ~Drawing() override;

    std::unique_ptr<Line> Clone() const override;
    // (|width|, |height|), whatever the surface.
    CSize Size(CDC* dc) override;
    void SetTabs(TabList*) override {}
    void CalcTabs(CDC*) override {}
    CSize Print(CDC* dc, int x, int y) override;

private:
    void Drop();

    int m_width;
    int m_height;
    DrawingImp* m_imp;
};
