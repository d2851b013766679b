#include "COMM/redirector/RPCRefArray.h"

#include "COMM/core/CommResults.h"
#include "COMM/redirector/RPCRequest.h"

#include <algorithm>

using namespace comm;

using Guard = std::lock_guard<std::recursive_mutex>;

CRPCRefArray::~CRPCRefArray()
{
    EndAll(kJobCancelled);
}

DWORD CRPCRefArray::Add(std::unique_ptr<CRPCRequest> request)
{
    if (!request)
        return kOk;
    Guard guard(m_Lock);
    const WORD id = request->GetRequestID();
    std::erase(m_Ids, id);
    m_Ids.push_back(id);
    request.release();  // owned through its id from now on
    return kOk;
}

CRPCRequest* CRPCRefArray::Get(size_t index) const
{
    Guard guard(m_Lock);
    return index < m_Ids.size() ? CRPCRequest::Lookup(m_Ids[index]) : nullptr;
}

std::unique_ptr<CRPCRequest> CRPCRefArray::Take(size_t index)
{
    Guard guard(m_Lock);
    if (index >= m_Ids.size())
        return nullptr;
    CRPCRequest* r = CRPCRequest::Lookup(m_Ids[index]);
    m_Ids.erase(m_Ids.begin() + std::ptrdiff_t(index));
    return std::unique_ptr<CRPCRequest>(r);
}

CRPCRequest* CRPCRefArray::Find(WORD id) const
{
    Guard guard(m_Lock);
    return std::find(m_Ids.begin(), m_Ids.end(), id) != m_Ids.end() ? CRPCRequest::Lookup(id) : nullptr;
}

std::unique_ptr<CRPCRequest> CRPCRefArray::TakeId(WORD id)
{
    Guard guard(m_Lock);
    auto it = std::find(m_Ids.begin(), m_Ids.end(), id);
    if (it == m_Ids.end())
        return nullptr;
    m_Ids.erase(it);
    return std::unique_ptr<CRPCRequest>(CRPCRequest::Lookup(id));
}

std::unique_ptr<CRPCRequest> CRPCRefArray::TakeIf(const std::function<bool(const CRPCRequest&)>& match)
{
    Guard guard(m_Lock);
    for (size_t k = 0; k < m_Ids.size(); ++k) {
        CRPCRequest* r = CRPCRequest::Lookup(m_Ids[k]);
        if (r && match(*r))
            return Take(k);
    }
    return nullptr;
}

void CRPCRefArray::ForEach(const std::function<void(CRPCRequest&)>& fn) const
{
    Guard guard(m_Lock);
    for (WORD id : m_Ids)
        if (CRPCRequest* r = CRPCRequest::Lookup(id))
            fn(*r);
}

void CRPCRefArray::EndAll(DWORD result)
{
    std::vector<WORD> ids;
    {
        Guard guard(m_Lock);
        ids.swap(m_Ids);
    }
    for (WORD id : ids)
        CRPCRequest::EndRequest(CRPCRequest::Lookup(id), result);
}

size_t CRPCRefArray::GetSize() const
{
    Guard guard(m_Lock);
    return m_Ids.size();
}
