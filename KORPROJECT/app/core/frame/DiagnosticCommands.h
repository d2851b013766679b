#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CGlbMem;

// The frame's diagnostic commands (menu 174, "Tiron"): each calls one remote
// request handler directly with a fixed request, without the protocol.
namespace korproject {

enum class RequestHandlerId {
    kGetDevChannels,
    kGetProjectList,
    kOpenProject,
    kCloseProject,
    kAddProject,
    kGetActualProject,
    kSaveActualProject,
    kStartDevMeasurement,
    kGetDevState,
    kRemoveProject,
};

// Runs a request handler on request and reply; the program binds the
// handlers of the remote requests, tests a spy.
using RequestHandlerCall = std::function<uint32_t(RequestHandlerId handler, CGlbMem& request, CGlbMem& reply)>;

struct DiagnosticCommand {
    uint32_t id;
    const char* caption;
};

// The entries of menu 174 in their order.
const std::vector<DiagnosticCommand>& DiagnosticMenu();
// Whether the frame takes the id (32823-32825, 32827-32835, 32837).
bool IsDiagnosticCommand(uint32_t id);

// The handler and request of a command; none for the commands that do
// nothing (32823, 32824, 32834) and for ids that are no diagnostic command.
std::optional<RequestHandlerId> BuildDiagnosticRequest(uint32_t id, CGlbMem& request);

// Runs a command with the handlers; the project list's reply is logged one
// line per 516-byte entry {u32 number, char[512] path}, other replies and
// every result are dropped.
void RunDiagnosticCommand(uint32_t id, const RequestHandlerCall& handlers);

}  // namespace korproject
