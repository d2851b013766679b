/*
 * Decides whether a move in the tree is allowed by checking the target and then its chain of
 * parents.
 */
#include "KORPROJECT/app/document/TreeDropRule.h"

#include "KORPROJECT/project/NvComponent.h"

bool CanDropOn(NvComponent* dragged, NvComponent* target)
{
    if (!dragged || !target || !target->IsContainer() || target == dragged->GetParent()) return false;
    // Starting at the target itself also refuses a drop onto the dragged component.
    for (NvComponent* above = target; above; above = above->GetParent())
        if (above == dragged) return false;
    return true;
}
