#include "COMM/protocols/Protocol.h"

#include "COMM/core/CommResults.h"
#include "COMM/protocols/DummyProtocol.h"

#include <new>

DWORD CProtocol::ConstructProtocol(int id, CPort* port, CProtocol*& p)
{
    p = nullptr;
    switch (id) {
    case CDummyProtocol::kId:
        p = new (std::nothrow) CDummyProtocol(port);
        break;
    default:
        break;
    }
    if (!p)
        return comm::kUnknownProtocol;
    p->m_ProtocolId = id;
    return comm::kOk;
}
