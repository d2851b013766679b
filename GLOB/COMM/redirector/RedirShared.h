#pragma once

#include "PLATFORM/Export.h"

class CRedirConnTable;

// The two process-wide target tables of the redirector.
namespace redir {

// Device connections shared with every redirector connection; installed as
// the core's shared-device table when the library loads.
ZEB_EXPORT CRedirConnTable& DevConnsShared();
// Targets that peers shared, with the connection each is reached over.
ZEB_EXPORT CRedirConnTable& RedirConnsShared();

}  // namespace redir
