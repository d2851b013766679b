/*
 * Creates the protocol object that matches a numeric id and hands it to the caller through p.
 * Several ids can share one class: the Quendor and VdEW classes receive the id in their
 * constructor, the others get only the port.
 */
#include "COMM/protocols/Protocol.h"

#include "COMM/core/CommResults.h"
#include "COMM/protocols/DoranProtocol.h"
#include "COMM/protocols/DummyProtocol.h"
#include "COMM/protocols/KorQASCIIProtocol.h"
#include "COMM/protocols/KorQPBProtocol.h"
#include "COMM/protocols/KorvenRProtocol.h"
#include "COMM/protocols/QuendorProtocol.h"
#include "COMM/protocols/VdEWProtocol.h"

#include <new>

DWORD CProtocol::ConstructProtocol(int id, CPort* port, CProtocol*& p)
{
    p = nullptr;
    switch (id) {
    case CDummyProtocol::kId:
        p = new (std::nothrow) CDummyProtocol(port);
        break;
    case CKorQASCIIProtocol::kId:
        p = new (std::nothrow) CKorQASCIIProtocol(port);
        break;
    case CKorQASCIIExProtocol::kId:
        p = new (std::nothrow) CKorQASCIIExProtocol(port);
        break;
    case CKorQPBProtocol::kId:
        p = new (std::nothrow) CKorQPBProtocol(port);
        break;
    case CDoranProtocol::kId:
    case CDoranProtocol::kOtherId:
        p = new (std::nothrow) CDoranProtocol(port);
        break;
    case CKorvenRProtocol::kId:
        p = new (std::nothrow) CKorvenRProtocol(port);
        break;
    case CQuendorProtocol::kCrcId:
    case CQuendorProtocol::kSumId:
    case CQuendorProtocol::kSumExId:
        p = new (std::nothrow) CQuendorProtocol(port, id);
        break;
    case CVdEWProtocol::kId:
    case CVdEWProtocol::kOtherId:
        p = new (std::nothrow) CVdEWProtocol(port, id);
        break;
    default:
        break;
    }
    // A failed allocation ends here too, because the nothrow new returns null; the caller cannot
    // tell it from an unknown id.
    if (!p)
        return comm::kUnknownProtocol;
    // Both Doran ids build the same object, so this assignment is what records which of them was
    // asked for.
    p->m_ProtocolId = id;
    return comm::kOk;
}
