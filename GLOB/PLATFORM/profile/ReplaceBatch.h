#pragma once

#include "PLATFORM/Export.h"

#include <functional>

namespace plat {

// Gathers one thread's file replacements so that their cost is paid once per
// batch, not per file. While it lives, ReplaceFileContents on this thread
// writes each new file beside its target and starts its write-back, but leaves
// the swap for Commit: that waits until every new file is on disk, renames each
// over its target, then syncs each folder touched once. A crash or kill at any
// moment leaves every target with its old or its new contents, never a mix.
// Until then a target reads as before, except through ReadWholeFile on this
// thread, which commits the batch first when the file is one of its targets.
// A batch made while the thread already has one joins it.
class ZEB_EXPORT ReplaceBatch {
public:
    ReplaceBatch();
    // The outermost batch commits what no Commit did yet; a failure there can
    // only be written to stderr, so operations that report one call Commit.
    ~ReplaceBatch();
    ReplaceBatch(const ReplaceBatch&) = delete;
    ReplaceBatch& operator=(const ReplaceBatch&) = delete;

    // Runs a call that waits for the disk to its end; given to Commit, a
    // user-interface thread may run the call on another thread and keep its
    // windows served meanwhile. The call touches nothing of the calling thread's.
    using DiskWait = std::function<void(const std::function<void()>& call)>;

    // Swaps in every file written since the last Commit. False when one of
    // them could not be made durable or renamed (errno tells why); each target
    // then has its old or its new contents, and no new file is left behind.
    // The syncs and renames run through `wait` when one is given.
    bool Commit(const DiskWait& wait = {});

private:
    bool m_outermost = false;
};

}  // namespace plat
