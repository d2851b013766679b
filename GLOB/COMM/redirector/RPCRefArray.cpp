/*
 * Owns requests in the order they were added, behind a recursive lock. Find and TakeId hold it
 * across the search and the nested Get or Take, so the index cannot go stale in between. Pointers
 * from Get and Find stay owned by the list and hold only until the request is taken or ended.
 */
#include "COMM/redirector/RPCRefArray.h"

#include "COMM/core/CommResults.h"
#include "COMM/redirector/RPCRequest.h"

#include <algorithm>

using namespace comm;

using Guard = std::lock_guard<std::recursive_mutex>;

CRPCRefArray::~CRPCRefArray()
{
    // Requests still listed are ended as cancelled, not merely deleted.
    EndAll(kJobCancelled);
}

DWORD CRPCRefArray::Add(std::unique_ptr<CRPCRequest> request)
{
    if (!request)
        return kOk;
    Guard guard(m_Lock);
    // One already listed moves: its old place gives up ownership.
    const auto listed = std::find(m_Requests.begin(), m_Requests.end(), request);
    if (listed != m_Requests.end()) {
        // Without the release, erase would delete the object that request still owns.
        listed->release();
        m_Requests.erase(listed);
    }
    m_Requests.push_back(std::move(request));
    return kOk;
}

CRPCRequest* CRPCRefArray::Get(size_t index) const
{
    Guard guard(m_Lock);
    return index < m_Requests.size() ? m_Requests[index].get() : nullptr;
}

std::unique_ptr<CRPCRequest> CRPCRefArray::Take(size_t index)
{
    Guard guard(m_Lock);
    if (index >= m_Requests.size())
        return nullptr;
    std::unique_ptr<CRPCRequest> r = std::move(m_Requests[index]);
    m_Requests.erase(m_Requests.begin() + std::ptrdiff_t(index));
    return r;
}

// Takes no lock, so the caller must hold it. Not found is the list's size, which Get and Take turn
// into null.
size_t CRPCRefArray::IndexOf(WORD id) const
{
    // An answer's id is 0: no id finds it.
    if (id == 0)
        return m_Requests.size();
    const auto it = std::find_if(m_Requests.begin(), m_Requests.end(),
                                 [id](const std::unique_ptr<CRPCRequest>& r) { return r->GetRequestID() == id; });
    return size_t(it - m_Requests.begin());
}

CRPCRequest* CRPCRefArray::Find(WORD id) const
{
    Guard guard(m_Lock);
    return Get(IndexOf(id));
}

std::unique_ptr<CRPCRequest> CRPCRefArray::TakeId(WORD id)
{
    Guard guard(m_Lock);
    return Take(IndexOf(id));
}

std::unique_ptr<CRPCRequest> CRPCRefArray::TakeIf(const std::function<bool(const CRPCRequest&)>& match)
{
    Guard guard(m_Lock);
    for (size_t k = 0; k < m_Requests.size(); ++k)
        if (match(*m_Requests[k]))
            return Take(k);
    return nullptr;
}

// fn runs under the lock and must not add or take requests, which would invalidate the loop's
// iterators.
void CRPCRefArray::ForEach(const std::function<void(CRPCRequest&)>& fn) const
{
    Guard guard(m_Lock);
    for (const std::unique_ptr<CRPCRequest>& r : m_Requests)
        fn(*r);
}

void CRPCRefArray::EndAll(DWORD result)
{
    std::vector<std::unique_ptr<CRPCRequest>> requests;
    {
        Guard guard(m_Lock);
        // Swapping first lets EndRequest run without the lock; requests added meanwhile stay
        // listed.
        requests.swap(m_Requests);
    }
    for (std::unique_ptr<CRPCRequest>& r : requests)
        CRPCRequest::EndRequest(r.release(), result);
}

size_t CRPCRefArray::GetSize() const
{
    Guard guard(m_Lock);
    return m_Requests.size();
}
