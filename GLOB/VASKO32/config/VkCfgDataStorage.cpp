/*
 * Leaves the copying to the derived CopyFrom and returns the target.
 */
#include "VASKO32/config/VkCfgDataStorage.h"

ZEB_IMPLEMENT_DYNAMIC(VkCfgDataStorage, CObject)

VkCfgDataStorage* VkCfgDataStorage::Clone(VkCfgDataStorage* source)
{
    CopyFrom(source);
    return this;
}
