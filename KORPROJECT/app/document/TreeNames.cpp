/*
 * Makes default names for new tree components from a translatable word and a number.
 */
#include "KORPROJECT/app/document/TreeNames.h"

#include "KORPROJECT/app/document/DocStrings.h"
#include "KORPROJECT/project/NvNode.h"
#include "KORPROJECT/project/NvRoot.h"

#include <vector>

namespace projectdoc {

std::string NewNodeName(NvComponent& parent)
{
    NvRoot* root = parent.GetRoot();
    std::vector<NvComponent*> nodes;
    if (root) root->CollectByClass(&NvNode::runtimeClass, nodes);
    const std::string base = LoadString(kStrNodeName);
    // The count is only a first guess, as deletions leave gaps: if "Knoten1" and "Knoten3" remain
    // under the root, 3 is taken and 4 is used.
    size_t number = nodes.size() + 1;
    std::string name = base + std::to_string(number);
    while (root && root->FindByName(name)) name = base + std::to_string(++number);
    return name;
}

std::string NewDeviceName(uint32_t deviceId)
{
    return LoadString(kStrDeviceName) + " " + std::to_string(deviceId);
}

}  // namespace projectdoc
