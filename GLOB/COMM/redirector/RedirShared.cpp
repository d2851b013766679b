#include "COMM/redirector/RedirShared.h"

#include "COMM/connections/Connection.h"
#include "COMM/redirector/RedirConnTable.h"

namespace redir {

namespace {

CRedirConnTable g_DevConnsShared;
CRedirConnTable g_RedirConnsShared;

// The core's pointer is constant-initialised, so it can be set at load; it is
// cleared before the table goes at exit.
struct Installer {
    Installer() { CConnection::SetSharedDeviceTable(&g_DevConnsShared); }
    ~Installer() { CConnection::SetSharedDeviceTable(nullptr); }
} g_Installer;

}  // namespace

CRedirConnTable& DevConnsShared() { return g_DevConnsShared; }
CRedirConnTable& RedirConnsShared() { return g_RedirConnsShared; }

}  // namespace redir
