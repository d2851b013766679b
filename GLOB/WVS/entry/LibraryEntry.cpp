#include "PLATFORM/system/ModulePath.h"
#include "WVS/log/LogStuff.h"

// The library's entry: runs when the library is loaded and unloaded.
namespace {

__attribute__((constructor)) void ZebUtilAttach()
{
    const std::string self = plat::ModulePath(reinterpret_cast<const void*>(&ZebUtilAttach));
    zebutil::CLogStuff::GetInstance().Init(self.c_str());
}

}  // namespace
