#include "PLATFORM/testing/TimeScale.h"

#include <cstdlib>

// GCC names the sanitizers with macros, clang with __has_feature.
#if defined(__SANITIZE_THREAD__)
#define ZEB_TEST_THREAD_SANITIZER 1
#elif defined(__SANITIZE_ADDRESS__)
#define ZEB_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZEB_TEST_THREAD_SANITIZER 1
#elif __has_feature(address_sanitizer)
#define ZEB_TEST_ADDRESS_SANITIZER 1
#endif
#endif

namespace plat::testing {
namespace {

// A sanitizer build's slow-down, with room for the load of a shared 2-core machine.
#if defined(ZEB_TEST_THREAD_SANITIZER)
constexpr double kBuildScale = 5;
#elif defined(ZEB_TEST_ADDRESS_SANITIZER)
constexpr double kBuildScale = 4;
#else
constexpr double kBuildScale = 1;
#endif

double MachineScale()
{
    const char* text = std::getenv("ZEB_TEST_TIME_SCALE");
    if (!text || !*text)
        return 1;
    char* end = nullptr;
    const double scale = std::strtod(text, &end);
    // A bound is never shortened: a wrong setting must not fail a sound program.
    return *end == '\0' && scale > 1 ? scale : 1;
}

}  // namespace

double TimeScale()
{
    static const double scale = kBuildScale * MachineScale();
    return scale;
}

int ScaledMs(int ms)
{
    return int(ms * TimeScale());
}

std::chrono::milliseconds Scaled(std::chrono::milliseconds bound)
{
    return std::chrono::milliseconds(ScaledMs(int(bound.count())));
}

bool SanitizerBuild()
{
#if defined(ZEB_TEST_THREAD_SANITIZER) || defined(ZEB_TEST_ADDRESS_SANITIZER)
    return true;
#else
    return false;
#endif
}

}  // namespace plat::testing
