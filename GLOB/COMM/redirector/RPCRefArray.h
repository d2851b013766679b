#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CRPCRequest;

// An ordered list of requests: a send queue, the requests awaiting their
// replies, or the received requests for the local application. The list owns
// them; an id finds a request, never an answer (whose id is 0).
// Lock order: the list's lock, then the registry's.
class ZEB_EXPORT CRPCRefArray {
public:
    CRPCRefArray() = default;
    // Ends every listed request with 0x10018.
    ~CRPCRefArray();
    CRPCRefArray(const CRPCRefArray&) = delete;
    CRPCRefArray& operator=(const CRPCRefArray&) = delete;

    // Takes the request over and puts it last (one already listed moves). 0.
    DWORD Add(std::unique_ptr<CRPCRequest> request);
    // The request at the index, still listed; null out of range or when gone.
    CRPCRequest* Get(size_t index) const;
    // Takes the request at the index out of the list.
    std::unique_ptr<CRPCRequest> Take(size_t index);
    // The listed request of the id, still listed; null when absent.
    CRPCRequest* Find(WORD id) const;
    std::unique_ptr<CRPCRequest> TakeId(WORD id);
    // Takes out the first listed request for which match is true.
    std::unique_ptr<CRPCRequest> TakeIf(const std::function<bool(const CRPCRequest&)>& match);
    // Runs fn on every request in order, under the list's lock.
    void ForEach(const std::function<void(CRPCRequest&)>& fn) const;
    // Ends every listed request with result and empties the list.
    void EndAll(DWORD result);

    size_t GetSize() const;
    bool IsEmpty() const { return GetSize() == 0; }

private:
    // Under the lock: the index of the id's request, the size when none.
    size_t IndexOf(WORD id) const;

    mutable std::recursive_mutex m_Lock;
    std::vector<std::unique_ptr<CRPCRequest>> m_Requests;
};
