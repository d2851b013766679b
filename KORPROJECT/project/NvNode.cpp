#include "KORPROJECT/project/NvNode.h"

#include "KORPROJECT/project/ProjectMenus.h"

ZEB_IMPLEMENT_SERIAL(NvNode, NvContainer, 1)

_BMPIDS NvNode::s_bmpIds{0, 156, 0, 156, 0, 155, 0, 155};

namespace {

const struct NodeImageRegistrar {
    NodeImageRegistrar() { NvComponent::AddBitmapIds(&NvNode::s_bmpIds); }
} nodeImageRegistrar;

}  // namespace

_BMPIDS* NvNode::GetImage() { return &s_bmpIds; }

CMenu* NvNode::CreateContextMenu() { return LoadContextMenu(kMenuNode); }
