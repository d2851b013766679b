#pragma once

#include <cstdint>

class CGlbMem;

// The handlers that need neither a project nor a device.
namespace remote {

class RequestDispatcher;

uint32_t F_GetErrText(CGlbMem& request, CGlbMem& reply);
uint32_t F_Reserved519(CGlbMem& request, CGlbMem& reply);
uint32_t F_Reserved520(CGlbMem& request, CGlbMem& reply);
uint32_t F_GetConstantValue(CGlbMem& request, CGlbMem& reply);
uint32_t F_NoOperation(CGlbMem& request, CGlbMem& reply);

void RegisterBasicHandlers(RequestDispatcher& dispatcher);

}  // namespace remote
