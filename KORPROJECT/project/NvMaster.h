#pragma once

#include "KORPROJECT/project/NvRoot.h"

#include <cstdint>
#include <string>

// The root of every project: the project file with its folder, the data
// transfer of all devices and the commands given to all of them.
class NvMaster : public NvRoot {
    ZEB_DECLARE_CLASS(NvMaster)
public:
    NvMaster();

    _BMPIDS* GetImage() override;
    CMenu* CreateContextMenu() override;
    bool CanDrag() override { return false; }
    void Serialize(CArchive& ar) override;

    bool IsTransferRunning() const { return m_bTransferRunning != 0; }
    // The folder beside the document's project file (GetProjectBasePath);
    // empty while the project has no file.
    std::string GetProjectFolder() const;
    // The layout of the all-devices display, in the project folder.
    std::string GetLayoutPath() const;

    static _BMPIDS s_bmpIds;

private:
    uint8_t m_bTransferRunning = 0;
};
