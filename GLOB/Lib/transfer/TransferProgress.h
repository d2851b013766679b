#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <functional>
#include <memory>

// What a file transfer shows of its progress, and the user's cancel. The
// user interface installs a factory that makes a window for it; without one
// a transfer runs without a window.
class ZEB_EXPORT CTransferProgress {
public:
    virtual ~CTransferProgress() = default;
    virtual void SetRange(uint32_t low, uint32_t high) = 0;
    virtual void SetPos(uint32_t pos) = 0;
    virtual bool IsCanceled() = 0;

    // Caption and message are string ids; withCancel offers a cancel button.
    using Factory = std::function<std::unique_ptr<CTransferProgress>(uint32_t caption, uint32_t message,
                                                                      bool withCancel)>;
    static void SetFactory(Factory factory);
    // Null without a factory.
    static std::unique_ptr<CTransferProgress> Create(uint32_t caption, uint32_t message, bool withCancel);
};
