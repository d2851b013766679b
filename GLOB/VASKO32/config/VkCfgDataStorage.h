#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

// The parameter record of one component. Every derived storage must be
// creatable by its run-time class (ZEB_IMPLEMENT_SERIAL with
// CRuntimeClass::kNoSchema will do): the backup during editing is made that way.
class ZEB_EXPORT VkCfgDataStorage : public CObject {
    ZEB_DECLARE_CLASS(VkCfgDataStorage)
public:
    // Copies every parameter of the source, a storage of the same class.
    virtual void CopyFrom(VkCfgDataStorage* source) = 0;
    // CopyFrom(source), then this storage (nothing is allocated).
    virtual VkCfgDataStorage* Clone(VkCfgDataStorage* source);
};
