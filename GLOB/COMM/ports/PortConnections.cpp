/*
 * Runs a callback over the connections, taking the port lock before each connection's own lock.
 */
#include "COMM/connections/Connection.h"
#include "COMM/ports/Port.h"
#include "WVS/sync/StackCS.h"

void CPort::ForEachConnection(const std::function<void(CConnection&)>& fn)
{
    CStackCS lock(m_PortCS);
    for (CConnection* conn : m_Connections) {
        CStackCS connLock(conn->m_ConnCS);
        fn(*conn);
    }
}
