/*
 * One set of waits for the process, built on first use.
 */
#include "COMM/redirector/RedirTiming.h"

namespace redir {

Waits& RedirWaits()
{
    static Waits waits;
    return waits;
}

}  // namespace redir
