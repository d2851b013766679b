/*
 * Turns a menu id into a request handler call with fixed arguments. RunDiagnosticCommand has
 * BuildDiagnosticRequest fill the request block and name the handler, calls it with an empty reply
 * block, and decodes that reply only for the project list. Numbers are written and read byte by
 * byte, lowest first, so the layout does not depend on the machine's byte order or alignment.
 */
#include "KORPROJECT/app/core/frame/DiagnosticCommands.h"

#include "WVS/log/Log.h"
#include "WVS/memory/GlbMem.h"

#include <cstring>
#include <string>

namespace korproject {
namespace {

// Requests and replies share this field size; a text put into a request keeps at most 511 bytes,
// so a zero always ends it.
constexpr uint32_t kPathSize = 512;
constexpr uint32_t kProjectEntrySize = 4 + kPathSize;

void AddU32(CGlbMem& block, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    block.AddTail(bytes, 4);
}

void AddU16(CGlbMem& block, uint16_t value)
{
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    block.AddTail(bytes, 2);
}

// A text in a zero-filled field of 512 bytes.
void AddPath(CGlbMem& block, const char* text)
{
    char field[kPathSize] = {};
    std::strncpy(field, text, kPathSize - 1);
    block.AddTail(field, kPathSize);
}

uint32_t U32At(const unsigned char* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void LogProjectList(const CGlbMem& reply)
{
    const unsigned char* bytes = reply.GetPtr();
    // The division drops an incomplete entry at the end: a reply of 1040 bytes logs two entries
    // and leaves 8 bytes unread.
    for (uint32_t entry = 0; entry < reply.GetSize() / kProjectEntrySize; ++entry) {
        const unsigned char* at = bytes + entry * kProjectEntrySize;
        const char* path = reinterpret_cast<const char*>(at + 4);
        // The number is shown as signed, so 0xFFFFFFFF prints as -1. The path may fill its field
        // without a closing zero, hence the bounded length and the copy.
        zebutil::LogMsgLn("%ld %s", long(int32_t(U32At(at))), std::string(path, strnlen(path, kPathSize)).c_str());
    }
}

}  // namespace

const std::vector<DiagnosticCommand>& DiagnosticMenu()
{
    static const std::vector<DiagnosticCommand> menu = {
        {32823, "Init"},
        {32824, "Get_Devices"},
        {32825, "Get_Channel"},
        {32827, "Get_ProjectList"},
        {32828, "OpenProject"},
        {32829, "CloseProject"},
        {32830, "AddProject"},
        {32831, "GetActualProject"},
        {32832, "SaveActualProject"},
        {32833, "StartDeviceMeasurement"},
        {32834, "StopDeviceMeasurement"},
        {32835, "GetDeviceStatus"},
        {32837, "RemoveProject"},
        {32843, "Convert MeasDataFile"},
    };
    return menu;
}

bool IsDiagnosticCommand(uint32_t id)
{
    return (id >= 32823 && id <= 32825) || (id >= 32827 && id <= 32835) || id == 32837;
}

// Values are appended to the request, so the block should come in empty. When no handler is
// returned, nothing has been added.
std::optional<RequestHandlerId> BuildDiagnosticRequest(uint32_t id, CGlbMem& request)
{
    switch (id) {
    case 32825:
        AddU32(request, 5);
        return RequestHandlerId::kGetDevChannels;
    case 32827:
        return RequestHandlerId::kGetProjectList;
    case 32828:
        AddU32(request, 2);
        return RequestHandlerId::kOpenProject;
    case 32829:
        return RequestHandlerId::kCloseProject;
    case 32830:
        AddPath(request, "Ein neues Projekt");
        return RequestHandlerId::kAddProject;
    case 32831:
        return RequestHandlerId::kGetActualProject;
    case 32832:
        AddPath(request, "Ein anderes Projekt.prj");
        return RequestHandlerId::kSaveActualProject;
    case 32833:
        // The four values are packed without padding into 14 bytes: 4, 2, 4 and 4.
        AddU32(request, 1);  // device id
        AddU16(request, 1);  // mode
        AddU32(request, 0);  // start
        AddU32(request, 0);  // stop
        return RequestHandlerId::kStartDevMeasurement;
    case 32835:
        AddU32(request, 1);
        return RequestHandlerId::kGetDevState;
    case 32837:
        AddU32(request, 1);
        return RequestHandlerId::kRemoveProject;
    default:
        return std::nullopt;
    }
}

void RunDiagnosticCommand(uint32_t id, const RequestHandlerCall& handlers)
{
    CGlbMem request;
    const std::optional<RequestHandlerId> handler = BuildDiagnosticRequest(id, request);
    // Calling an empty std::function would throw, so without bound handlers a command does
    // nothing.
    if (!handler || !handlers) return;
    CGlbMem reply;
    handlers(*handler, request, reply);
    if (*handler == RequestHandlerId::kGetProjectList) LogProjectList(reply);
}

}  // namespace korproject
