/*
 * Keeps a list of connections and asks them in turn for work. AddConn lists a connection,
 * GetNextActiveConn polls from a cursor that moves on with each call, and DestroyConnAndPort takes
 * one down together with its port. One recursive lock covers the list and the cursor, and stays
 * held while a connection is asked or stopped.
 */
#include "COMM/redirector/RedirConnArray.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnection.h"
#include "WVS/memory/GlbMem.h"

#include <algorithm>

using Guard = std::lock_guard<std::recursive_mutex>;

CRedirConnArray::~CRedirConnArray()
{
    Guard guard(m_Lock);
    while (!m_Conns.empty())
        DestroyConnAndPort(m_Conns.back());
}

void CRedirConnArray::AddConn(CRedirConnection* conn)
{
    if (!conn)
        return;
    Guard guard(m_Lock);
    m_Conns.push_back(conn);
}

void CRedirConnArray::DestroyConnAndPort(CRedirConnection* conn)
{
    Guard guard(m_Lock);
    auto it = std::find(m_Conns.begin(), m_Conns.end(), conn);
    if (it == m_Conns.end())
        return;
    m_Conns.erase(it);
    conn->StopDataTransfer();
    CPort* port = nullptr;
    conn->GetInfo(port);
    // The port deletes the connections on it.
    delete port;
}

void CRedirConnArray::GetNextActiveConn(CRedirConnection*& conn, DWORD& result, WORD& id,
                                        std::unique_ptr<CGlbMem>& data)
{
    conn = nullptr;
    result = comm::kOk;
    id = 0;
    data.reset();
    Guard guard(m_Lock);
    if (m_Conns.empty())
        return;
    const int n = int(m_Conns.size());
    // With three connections and the cursor at 0 the order is 1, 2, 0. The modulo also brings the
    // cursor back into range after a connection was removed.
    m_Cursor = (m_Cursor + 1) % n;
    for (int k = 0; k < n; ++k) {
        const int index = (m_Cursor + k) % n;
        CRedirConnection* candidate = m_Conns[size_t(index)];
        result = candidate->GetRequestToProcess(id, data);
        if (result != comm::kOk || id != 0) {
            conn = candidate;
            m_Cursor = index;
            return;
        }
    }
    result = comm::kOk;
}

size_t CRedirConnArray::GetSize() const
{
    Guard guard(m_Lock);
    return m_Conns.size();
}
