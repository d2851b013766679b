#pragma once

#include "PLATFORM/Export.h"

// Base of the drawing objects (fonts, bitmaps) that handles share and delete.
class ZEB_EXPORT CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
};
