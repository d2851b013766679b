#include "PLATFORM/system/ModulePath.h"
#include "WVS/errors/ErrText.h"
#include "WVS/log/LogStuff.h"

// The library's entry: runs when the library is loaded and unloaded.
namespace {

__attribute__((constructor)) void ZebUtilAttach()
{
    const void* self = reinterpret_cast<const void*>(&ZebUtilAttach);
    zebutil::ECFStartupEx(plat::ModuleDir(self).c_str());
    zebutil::CLogStuff::GetInstance().Init(plat::ModulePath(self).c_str());
}

__attribute__((destructor)) void ZebUtilDetach()
{
    zebutil::ECFShutdown();
}

}  // namespace
