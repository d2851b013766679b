#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <memory>
#include <mutex>
#include <vector>

class CGlbMem;
class CRedirConnection;

// Redirector connections that one server thread serves round-robin. The
// array owns each connection together with its port.
class ZEB_EXPORT CRedirConnArray {
public:
    CRedirConnArray() = default;
    // Destroys every listed connection with its port, the last first.
    ~CRedirConnArray();
    CRedirConnArray(const CRedirConnArray&) = delete;
    CRedirConnArray& operator=(const CRedirConnArray&) = delete;

    void AddConn(CRedirConnection* conn);
    // Stops the connection's transfer, deletes its port (and so the
    // connection) and forgets it.
    void DestroyConnAndPort(CRedirConnection* conn);
    // From the connection after the last one asked on: the first with a
    // request (or a result such as a broken line). conn is null when none has one.
    void GetNextActiveConn(CRedirConnection*& conn, DWORD& result, WORD& id, std::unique_ptr<CGlbMem>& data);

    size_t GetSize() const;

private:
    mutable std::recursive_mutex m_Lock;
    std::vector<CRedirConnection*> m_Conns;
    int m_Cursor = -1;
};
