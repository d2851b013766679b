#pragma once

#include "COMM/core/CommTypes.h"
#include "COMM/seams/SharedDeviceTable.h"
#include "PLATFORM/Export.h"

#include <functional>
#include <mutex>
#include <vector>

class CConnection;

// One reachable target: an application (negative id) or a device connection
// (its protocol id and key), and the connection it is reached over.
struct RedirEntryTp {
    WORD entryId = 0;
    int targetId = 0;
    DWORD key = 0;
    CConnection* conn = nullptr;  // not owned
};

// Which targets are reached over which connection. Client threads and port
// threads use it at once; every operation takes the table's lock.
class ZEB_EXPORT CRedirConnTable : public CSharedDeviceTable {
public:
    static constexpr int kServerTarget = -17;  // the server's own application, never listed

    CRedirConnTable() = default;
    ~CRedirConnTable() = default;
    CRedirConnTable(const CRedirConnTable&) = delete;
    CRedirConnTable& operator=(const CRedirConnTable&) = delete;

    // Appends the entry; 0xE0065 when the pair was there already.
    DWORD Add(int targetId, int key, CConnection* conn) override;
    // The first entry's connection with the id and, when key is not 0, the key.
    CConnection* Find(int targetId, DWORD key) const;
    bool FindById(WORD entryId, RedirEntryTp& entry) const;
    bool RemoveById(WORD entryId);
    bool Remove(int targetId, DWORD key);
    bool Remove(int targetId, DWORD key, CConnection* conn);
    void RemoveConn(CConnection* conn) override;
    // Removes here every entry of a connection that the other table lists.
    void RemoveAllOf(const CRedirConnTable& other);

    std::vector<RedirEntryTp> Entries() const;
    bool IsEmpty() const;

private:
    bool RemoveFirst(const std::function<bool(const RedirEntryTp&)>& match);

    mutable std::recursive_mutex m_Lock;
    std::vector<RedirEntryTp> m_Entries;
};
