/*
 * Registers the embedded pictures under one module name, once even when threads call together.
 */
#include "VASKO32/ui/images/FrameworkImages.h"

#include <mutex>

namespace vasko32 {

void RegisterFrameworkImages()
{
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterResourceModule("Vasko32Ui", {{}, {}, detail::EmbeddedImages()}); });
}

}  // namespace vasko32
