#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

#include <memory>

class RbUpdateSender;

// An object that reports its changes through a sender of its own.
class ZEB_EXPORT RbUpdateGenerator : public CObject {
    ZEB_DECLARE_CLASS(RbUpdateGenerator)
public:
    RbUpdateGenerator(const RbUpdateGenerator&) = delete;
    RbUpdateGenerator& operator=(const RbUpdateGenerator&) = delete;

    // Other objects register their receivers here.
    RbUpdateSender* GetUpdSnd() const { return m_pUpdateSender.get(); }

protected:
    RbUpdateGenerator();
    ~RbUpdateGenerator() override;

private:
    std::unique_ptr<RbUpdateSender> m_pUpdateSender;
};
