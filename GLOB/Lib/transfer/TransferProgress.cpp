/*
 * Keeps one factory for progress windows, shared by the whole process and guarded by a lock.
 */
#include "Lib/transfer/TransferProgress.h"

#include <mutex>

namespace {

std::mutex g_lock;

CTransferProgress::Factory& TheFactory()
{
    static CTransferProgress::Factory factory;
    return factory;
}

}  // namespace

void CTransferProgress::SetFactory(Factory factory)
{
    std::lock_guard guard(g_lock);
    TheFactory() = std::move(factory);
}

std::unique_ptr<CTransferProgress> CTransferProgress::Create(uint32_t caption, uint32_t message, bool withCancel)
{
    // Copied under the lock but called outside it, so a factory that itself calls SetFactory or
    // Create cannot deadlock.
    Factory factory;
    {
        std::lock_guard guard(g_lock);
        factory = TheFactory();
    }
    return factory ? factory(caption, message, withCancel) : nullptr;
}
