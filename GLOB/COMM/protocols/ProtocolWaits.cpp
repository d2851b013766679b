/*
 * Provides one shared set of waits, built on first use.
 */
#include "COMM/protocols/ProtocolWaits.h"

namespace comm {

ProtocolWaitsTp& ProtocolWaits()
{
    static ProtocolWaitsTp waits;
    return waits;
}

}  // namespace comm
