#pragma once

#include "PLATFORM/Export.h"

#include <string>

// Unix-domain stream sockets by path: how one program finds that another runs.
namespace plat::net {

// A socket connected to the listener at path, or -1 when none listens there.
// Close it with Close.
ZEB_EXPORT int LocalConnect(const std::string& path);
// The same without waiting: -1 also when the listener's queue is full. The
// socket is non-blocking.
ZEB_EXPORT int LocalConnectNonBlocking(const std::string& path);
// Whether a listener is at path, found without waiting: a connect that does
// not block, so a listener whose queue is full (or that is busy itself, even
// the caller) still counts as listening.
ZEB_EXPORT bool LocalListening(const std::string& path);
// A non-blocking socket listening at path (a stale file there is replaced),
// mode 0600, or -1 with the errno value in error (ENAMETOOLONG for a path
// too long for a socket name).
ZEB_EXPORT int LocalListen(const std::string& path, int* error = nullptr);

}  // namespace plat::net
