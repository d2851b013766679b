#pragma once

#include "PLATFORM/command/CmdTarget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CImageList;
class CMenu;
class CTreeCtrl;
class NvRoot;

// The handle of an item in the project tree control; the control's own.
using HTREEITEM = void*;

// The icon record of one component class: image indexes (filled in when the
// image list is built) and bitmap resource ids, small then large.
struct _BMPIDS {
    uint32_t smallImage;
    uint32_t smallBitmap;
    uint32_t smallSelectedImage;
    uint32_t smallSelectedBitmap;
    uint32_t largeImage;
    uint32_t largeBitmap;
    uint32_t largeSelectedImage;
    uint32_t largeSelectedBitmap;
};

// A component of the project tree: a name, a parent, an id unique in the
// tree, a context menu and the data-saving flag. Commands of the selected
// item reach its component through command routing.
class NvComponent : public CCmdTarget {
    ZEB_DECLARE_CLASS(NvComponent)
public:
    ~NvComponent() override;

    virtual void StepProgress();
    virtual void CountComponents(int& count);
    // The class's icon record; null for a class that registers none.
    virtual _BMPIDS* GetImage();
    virtual int GetCommType();
    virtual CMenu* CreateContextMenu();
    virtual CMenu* GetContextMenu();
    virtual bool CanDrag();
    virtual bool IsContainer();
    virtual void Expand(CTreeCtrl& tree);
    // Containers: the largest id of the subtree.
    virtual uint32_t GetId();
    virtual void SetName(const std::string& name);
    const std::string& GetName() const { return m_strName; }
    virtual int GetChildCount();
    virtual NvComponent* GetFirstChild();
    virtual NvComponent* GetNextChild();
    // Appends every component of the class (or derived) depth first, each
    // container after its contents.
    virtual void CollectByClass(const CRuntimeClass* cls, std::vector<NvComponent*>& list);
    // False when a component of the subtree could not start; the components
    // after it are not started then. The caller undoes with StopDataSave.
    virtual bool StartDataSave(int mode);
    virtual void StopDataSave();

    void Serialize(CArchive& ar) override;

    NvComponent* GetParent() const { return m_pParent; }
    // Returns the previous parent.
    NvComponent* SetParent(NvComponent* parent);
    NvRoot* GetRoot();
    void SetId(uint32_t id) { m_dwId = id; }
    // Itself when the name equals the text, else null.
    NvComponent* IsNamed(const std::string& name);
    bool IsDataSaving() const { return m_nDataSaving != 0; }
    void SetTreeItem(HTREEITEM item) { m_hTreeItem = item; }
    HTREEITEM GetTreeItem() const { return m_hTreeItem; }

    // The normal or selected image index of GetImage for the current icon
    // size; 0 without a record or for another size.
    uint32_t GetImageIndex();
    uint32_t GetSelectedImageIndex();

    // Every concrete class registers its icon record at program start.
    static void AddBitmapIds(_BMPIDS* ids);
    // 1 small, 2 large; also asks for a rebuild of the normal image list.
    static void SetIconSize(int size);
    static int GetIconSize();
    // Kind 0: the normal images (rebuilt on every call, size from the
    // profile), kind 2: the state images (built once); null for other kinds.
    // The list stays the components'.
    static CImageList* BuildImageList(int kind);
    static void MergeMenu(CMenu* dest, CMenu* add, bool topLevel);
    static void MergeContextMenu(CMenu* dest, CMenu* add) { MergeMenu(dest, add, true); }

protected:
    NvComponent();
    // Loads a menu resource as the context menu and returns it.
    CMenu* LoadContextMenu(uint32_t menuId);

    HTREEITEM m_hTreeItem = nullptr;
    std::unique_ptr<CMenu> m_pContextMenu;
    std::string m_strName;  // Windows-1252
    NvComponent* m_pParent = nullptr;
    uint32_t m_dwId = 0;
    int m_nDataSaving = 0;
};
