#pragma once

#include "PLATFORM/Export.h"

#include <cstddef>

namespace plat {

// write(2) to any descriptor that never raises SIGPIPE, whatever the
// process does with the signal: a socket or pipe whose reader went gives -1
// with errno EPIPE. A socket is written with MSG_NOSIGNAL; anything else
// with SIGPIPE blocked in the calling thread, and a SIGPIPE the write raised
// is taken back.
ZEB_EXPORT long WriteNoSigPipe(int fd, const void* data, size_t len);

// Only pipes, FIFOs and sockets raise SIGPIPE (and a descriptor fstat cannot
// tell): any other one takes a plain write(2), one system call where
// WriteNoSigPipe makes up to five.
ZEB_EXPORT bool MayRaiseSigPipe(int fd);

}  // namespace plat
