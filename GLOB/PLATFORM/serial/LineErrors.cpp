/*
 * Sorts errno values into the few cases a port tells apart; lacking permission counts as in use,
 * and unlisted values become Other.
 */
#include "PLATFORM/serial/SerialLine.h"

#include <cerrno>

namespace plat {

LineError ClassifyLineError(int err)
{
    switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return LineError::NotFound;
    case EBUSY:
    case EACCES:
    case EPERM:
        return LineError::InUse;
    case EINVAL:
        return LineError::SettingsRefused;
    case EAGAIN:
    case EINTR:
        return LineError::NothingYet;
    default:
        return LineError::Other;
    }
}

}  // namespace plat
