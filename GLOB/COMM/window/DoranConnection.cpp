/*
 * Sizes the window for a data concentrator's connection by the kind of port and gives it CDoranJob
 * objects as its jobs.
 */
#include "COMM/window/DoranConnection.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "COMM/ports/PortTypes.h"

#include <new>

namespace {
constexpr DWORD kSlots = 4;
constexpr DWORD kTcpBuffers = 0x10000;
constexpr DWORD kLineBuffers = 8500;
}  // namespace

DWORD CDoranConnection::Init(CPort* port, CProtocol* protocol, int deviceAddress, int portAddress)
{
    // A null port gets the line size here and is left to the base Init. Both buffer arguments get
    // the same size.
    const DWORD buffers = port && (port->GetPropertyFlags(nullptr) & comm::kPropTcp) ? kTcpBuffers : kLineBuffers;
    return CSlWConnection::Init(port, protocol, deviceAddress, portAddress, kSlots, buffers, buffers);
}

CJob* CDoranConnection::CreateJob(bool jobFlag) { return new (std::nothrow) CDoranJob(jobFlag); }
