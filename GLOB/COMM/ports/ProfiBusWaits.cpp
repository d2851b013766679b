/*
 * Holds one process-wide set of waits, built on first use.
 */
#include "COMM/ports/ProfiBusWaits.h"

namespace comm {

ProfiBusWaitsTp& ProfiBusWaits()
{
    static ProfiBusWaitsTp waits;
    return waits;
}

}  // namespace comm
