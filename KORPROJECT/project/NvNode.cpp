/*
 * Gives a group node its picture and context menu, and greys its delete item while DeviceInUse
 * holds for the node, leaving all other commands to NvContainer.
 */
#include "KORPROJECT/project/NvNode.h"

#include "KORPROJECT/project/CommandIds.h"
#include "KORPROJECT/project/DeviceUse.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/ProjectMenus.h"
#include "PLATFORM/command/CmdUI.h"

ZEB_IMPLEMENT_SERIAL(NvNode, NvContainer, 1)

_BMPIDS NvNode::s_bmpIds{0, 156, 0, 156, 0, 155, 0, 155};

namespace {

const struct NodeImageRegistrar {
    NodeImageRegistrar() { NvComponent::AddBitmapIds(&NvNode::s_bmpIds); }
} nodeImageRegistrar;

}  // namespace

_BMPIDS* NvNode::GetImage() { return &s_bmpIds; }

CMenu* NvNode::CreateContextMenu() { return LoadContextMenu(kMenuNode); }

bool NvNode::OnCmdMsg(uint32_t id, int code, void* extra, CCmdHandlerInfo* info)
{
    // DeviceInUse is asked last, so only for the delete item's update; the delete command itself
    // goes to NvContainer.
    if (code != CN_UPDATE_COMMAND_UI || id != nvproject::kIdDeleteNode || !DeviceInUse(*this))
        return NvContainer::OnCmdMsg(id, code, extra, info);
    if (!info)
        static_cast<CCmdUI*>(extra)->Enable(false);
    return true;
}
