#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>

// One line of a TreeListBox: a tree item shown as an indented list line.
class ZEB_EXPORT TreeLBInfo : public CObject {
    ZEB_DECLARE_CLASS(TreeLBInfo)
public:
    // Width and height of an item's own symbol strip: three symbols over their masks.
    static constexpr int kStripWidth = 48;
    static constexpr int kStripHeight = 32;

    TreeLBInfo();
    ~TreeLBInfo() override;
    TreeLBInfo(const TreeLBInfo&) = delete;
    TreeLBInfo& operator=(const TreeLBInfo&) = delete;

    virtual std::string GetText() const = 0;
    // 0: the item has no symbol strip of its own.
    virtual uint16_t GetBitmapId() const;
    virtual int HasChildren() const;
    virtual int IsEqual(const TreeLBInfo* other) const;
    // The item's own strip, loaded on first use; null when it has none or the
    // picture is not exactly 48 × 32 (the list box then draws its default).
    virtual const QImage* GetBitmap();

    // The texts from the top item down to this one, joined by "/".
    std::string GetPath() const;

    TreeLBInfo* m_parent = nullptr;
    int m_expanded = 0;
    int m_level = 0;

private:
    std::unique_ptr<QImage> m_bitmap;
};
