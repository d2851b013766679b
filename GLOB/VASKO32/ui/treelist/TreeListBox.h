#pragma once

#include "PLATFORM/Export.h"

#include <QImage>
#include <QListWidget>

#include <memory>
#include <vector>

class TreeLBInfo;

// A list box that shows a tree as indented lines, one 16 × 16 symbol each.
// It owns the items of its lines. The space key acts as a double-click.
class ZEB_EXPORT TreeListBox : public QListWidget {
public:
    static constexpr int kLineHeight = 20;

    explicit TreeListBox(QWidget* parent = nullptr);
    ~TreeListBox() override;

    // Deletes every item and removes its line.
    void ResetContent();
    // Appends a top-level line.
    int AddItem(std::unique_ptr<TreeLBInfo> item);
    // Inserts the new items as children of line's item right below it.
    void Expand(int line, std::vector<std::unique_ptr<TreeLBInfo>> children);
    // Removes every line of the item's subtree.
    void Collapse(int line);
    // The first line whose item the given one calls equal; -1 when none.
    int Find(const TreeLBInfo* item) const;
    // Off: drawing suspended; on: resumed and the whole box repainted at once.
    void Redraw(bool on);

    TreeLBInfo* GetInfo(int line) const;
    // The default symbol strip (image 3000), used by items without their own.
    const QImage& DefaultBitmap() const { return m_defaultBitmap; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InsertLine(int line, std::unique_ptr<TreeLBInfo> item);
    void DeleteLine(int line);

    QImage m_defaultBitmap;
};
