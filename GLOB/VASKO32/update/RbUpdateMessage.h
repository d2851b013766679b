#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

// Base of the message objects a sender reports; the message stays the caller's.
class ZEB_EXPORT RbUpdateMessage : public CObject {
    ZEB_DECLARE_CLASS(RbUpdateMessage)
public:
    RbUpdateMessage() = default;
    ~RbUpdateMessage() override = default;
};
