// A library for the loading tests, built beside the test program.
#include "PLATFORM/Export.h"

extern "C" ZEB_EXPORT int ZebLoadProbeAnswer()
{
    return 42;
}
