#include "PLATFORM/system/ModulePath.h"
#include "WVS/errors/ErrText.h"
#include "WVS/log/Log.h"
#include "WVS/log/LogStuff.h"

#include <exception>

// The library's entry: runs when the library is loaded and unloaded.
namespace {

void Report(const char* what, const char* why) noexcept
{
    try {
        zebutil::LogErr("Zeb_Util: %s failed at load: %s", what, why);
    } catch (...) {
        // out of memory even for the message: the program starts without it
    }
}

// Nothing may leave a load step: an exception there ends the program before main.
template <class Step>
void Guarded(const char* what, Step step) noexcept
{
    try {
        step();
    } catch (const std::exception& e) {
        Report(what, e.what());
    } catch (...) {
        Report(what, "unknown exception");
    }
}

__attribute__((constructor)) void ZebUtilAttach()
{
    const void* self = reinterpret_cast<const void*>(&ZebUtilAttach);
    Guarded("the error-text start-up", [self] { zebutil::ECFStartupEx(plat::ModuleDir(self).c_str()); });
    Guarded("joining the log control",
            [self] { zebutil::CLogStuff::GetInstance().Init(plat::ModulePath(self).c_str()); });
}

__attribute__((destructor)) void ZebUtilDetach()
{
    zebutil::CLogStuff::GetInstance().Leave();
    zebutil::ECFShutdown();
}

}  // namespace
