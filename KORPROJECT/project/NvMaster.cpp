/*
 * Gives the project's root node its picture, its context menu and the paths that derive from the
 * project file. Loading and saving pass through NvRoot, and the time they took is logged once they
 * return, so a run that throws logs nothing. The project folder comes from the attached document,
 * and the layout path is built on that folder.
 */
#include "KORPROJECT/project/NvMaster.h"

#include "KORPROJECT/project/ProjectDocument.h"
#include "KORPROJECT/project/ProjectMenus.h"
#include "PLATFORM/archive/Archive.h"
#include "PLATFORM/command/Menu.h"
#include "WVS/log/Log.h"

#include <chrono>

ZEB_IMPLEMENT_SERIAL(NvMaster, NvRoot, 1)

_BMPIDS NvMaster::s_bmpIds{0, 154, 0, 154, 0, 153, 0, 153};

namespace {

// Its constructor runs during static initialisation and hands over only the address of s_bmpIds,
// which lives as long as the program.
const struct MasterImageRegistrar {
    MasterImageRegistrar() { NvComponent::AddBitmapIds(&NvMaster::s_bmpIds); }
} masterImageRegistrar;

}  // namespace

NvMaster::NvMaster() = default;

_BMPIDS* NvMaster::GetImage() { return &s_bmpIds; }

CMenu* NvMaster::CreateContextMenu()
{
    CMenu* menu = LoadContextMenu(kMenuComponent);
    CMenu master;
    LoadProjectMenu(master, kMenuMaster);
    MergeContextMenu(menu, &master);
    return menu;
}

void NvMaster::Serialize(CArchive& ar)
{
    const auto start = std::chrono::steady_clock::now();
    NvRoot::Serialize(ar);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    zebutil::LogMsgLn(ar.IsStoring() ? "Saving Master took %u msec" : "Loading Master took %u msec",
                      static_cast<unsigned>(took.count()));
}

std::string NvMaster::GetProjectFolder() const
{
    const ProjectDocument* document = GetDocument();
    // A master just read from a file has no document yet. With "/d/Netz.prj" as path name the
    // result is "/d/Netz".
    if (!document || document->GetPathName().empty()) return {};
    return document->GetProjectBasePath();
}

std::string NvMaster::GetLayoutPath() const { return GetProjectFolder() + "/MASTER.lay"; }
