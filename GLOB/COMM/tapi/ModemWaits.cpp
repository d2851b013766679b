/*
 * Holds one shared set of wait times, constructed on first use.
 */
#include "COMM/tapi/ModemWaits.h"

namespace comm {

ModemWaitsTp& ModemWaits()
{
    static ModemWaitsTp waits;
    return waits;
}

}  // namespace comm
